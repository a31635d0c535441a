// What the page shows of a drawing before the drawing is drawn: its labels' extents, fitted to
// the view as the viewer fits a drawing (DxfViewer.FitView), with a dot where each label lies.
// The labels' pick regions come in a fraction of a second, while a large drawing takes seconds
// to read and prepare, so the user sees its shape and how far the reading is (boot.js's bar)
// from the start. Drawn once into a canvas of its own, which the overlay copies.

// The dots' colour as the bytes of a pixel: red, green, blue, alpha.
const FRAME = "#555555", DOT = [0x9a, 0x9a, 0x9a, 0xff]

/**
 * The preview, a canvas of w x h pixels, or null when there are no labels.
 * @param {import("./label_set.js").LabelSet} labels
 * @param {number} w
 * @param {number} h
 * @returns {HTMLCanvasElement | null}
 */
export function drawPreview(labels, w, h) {
    const bounds = labels.bounds()
    if (!bounds || w < 1 || h < 1) return null
    const {minX, minY, maxX, maxY} = bounds
    // FitView's: the larger of the extents' width and their height at the canvas's aspect,
    // and a tenth more.
    const width = Math.max(maxX - minX, (maxY - minY) * w / h, Number.MIN_VALUE * 4) * 1.1
    const scale = w / width
    const cx = (minX + maxX) / 2, cy = (minY + maxY) / 2
    const at = (x, y) => [w / 2 + (x - cx) * scale, h / 2 - (y - cy) * scale]
    const canvas = Object.assign(document.createElement("canvas"), {width: w, height: h})
    const ctx = canvas.getContext("2d")
    // The dots are set in the canvas's pixels directly: a large drawing has hundreds of
    // thousands, and drawing each as a rectangle took over a second of the page's thread
    // while the worker read the drawing.
    const image = ctx.createImageData(w, h)
    const pixels = new Uint32Array(image.data.buffer)
    const dot = new Uint32Array(new Uint8ClampedArray(DOT).buffer)[0]
    const n = labels.numbers
    for (let i = 0; i < labels.count; i++) {
        const k = i * 9 + 1
        const px = Math.floor(w / 2 + ((n[k] + n[k + 4]) / 2 - cx) * scale)
        const py = Math.floor(h / 2 - ((n[k + 1] + n[k + 5]) / 2 - cy) * scale)
        if (px >= 0 && px < w && py >= 0 && py < h) pixels[py * w + px] = dot
    }
    ctx.putImageData(image, 0, 0)
    const [left, top] = at(minX, maxY)
    ctx.strokeStyle = FRAME
    ctx.setLineDash([4, 4])
    ctx.strokeRect(left, top, (maxX - minX) * scale, (maxY - minY) * scale)
    return canvas
}

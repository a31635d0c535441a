// What the page draws over the drawing, on a canvas of its own: the label under the mouse
// during a pick, the labels picked, the label being placed as the drawing will hold it, and the
// labels put down that the drawing shown does not show yet. It reads the page's state and
// draws; it changes nothing but its own caches.
import {drawPreview} from "./preview.js"
import {toScreen, pixelsPerUnit} from "./view.js"

/**
 * @param {import("./page_state.js").Page} page
 * @param {HTMLElement} container the drawing's element, which the overlay covers
 * @param {HTMLCanvasElement} overlay
 */
export function drawOverlay(page, container, overlay) {
    const ratio = window.devicePixelRatio || 1
    const w = container.clientWidth, h = container.clientHeight
    if (overlay.width !== Math.round(w * ratio) || overlay.height !== Math.round(h * ratio)) {
        overlay.width = Math.round(w * ratio)
        overlay.height = Math.round(h * ratio)
        overlay.style.width = w + "px"
        overlay.style.height = h + "px"
    }
    const ctx = overlay.getContext("2d")
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0)
    ctx.clearRect(0, 0, w, h)
    const viewer = page.drawing.front.viewer
    if (!viewer.GetOrigin()) {
        showPreview(page, ctx, w, h)
        return
    }
    const at = (x, y) => toScreen(viewer, overlay, x, y)
    for (const label of page.mouse.picked) outline(ctx, at, label, "#ffcc00", [])
    if (page.mouse.hover) outline(ctx, at, page.mouse.hover, "#33ddff", [6, 4])
    const scale = pixelsPerUnit(viewer, overlay)
    const redraw = () => drawOverlay(page, container, overlay)
    const labels = page.drawing.placed.map(({label}) => label)
    const {asking, drag} = page.host.state
    if (asking === "drag" && drag) labels.push(drag)
    for (const label of labels) drawLabel(ctx, at, scale, label, colorOf(page, label), redraw)
}

// The preview of the drawing being read (preview.js), made again when the size changed.
function showPreview(page, ctx, w, h) {
    const drawing = page.drawing
    if (!drawing.previewLabels) return
    if (drawing.preview?.width !== w || drawing.preview?.height !== h) {
        drawing.preview = drawPreview(drawing.previewLabels, w, h)
    }
    if (!drawing.preview) return
    ctx.drawImage(drawing.preview, 0, 0, w, h)
    page.stats.firstShownMs ??= performance.now()
}

function outline(ctx, at, label, color, dash) {
    ctx.save()
    ctx.strokeStyle = color
    ctx.lineWidth = 2
    ctx.setLineDash(dash)
    ctx.beginPath()
    label.corners.forEach(([x, y], i) => {
        const p = at(x, y)
        if (i === 0) ctx.moveTo(p.x, p.y); else ctx.lineTo(p.x, p.y)
    })
    ctx.closePath()
    ctx.stroke()
    ctx.restore()
}

// The label as the drawing will hold it: its text, height, rotation, width factor,
// justification and colour, at the point the host last sampled. `scale`: pixels per drawing
// unit.
/** @param {import("./host_client.js").DraggedLabel} e */
function drawLabel(ctx, at, scale, e, color, redraw) {
    const anchor = anchorOf(e)
    const p = at(anchor[0], anchor[1])
    const angle = e.type === "TEXT" ? e.rotation : Math.atan2(e.direction[1], e.direction[0])
    ctx.save()
    ctx.translate(p.x, p.y)
    ctx.rotate(-angle)
    ctx.scale(e.widthFactor ?? 1, 1)
    // DXF heights are the height of a capital letter; the canvas sizes the whole em.
    ctx.font = `${e.height * scale / capHeight(redraw)}px TvrText, TvrCJK`
    ctx.fillStyle = color
    let align = "left", baseline = "alphabetic"
    if (e.type === "TEXT") {
        // Left, centre, right, aligned, middle, fit.
        align = ["left", "center", "right", "left", "center", "left"][e.horizontalMode] ?? "left"
        baseline = e.horizontalMode === 4 ? "middle"
            : ["alphabetic", "bottom", "middle", "top"][e.verticalMode] ?? "alphabetic"
    } else {
        const a = Math.min(Math.max(e.attachment, 1), 9) - 1
        align = ["left", "center", "right"][a % 3]
        baseline = ["top", "middle", "bottom"][Math.floor(a / 3)]
    }
    ctx.textAlign = align
    ctx.textBaseline = baseline
    const lines = e.text.split("\n")
    const step = e.height * scale * 5 / 3
    lines.forEach((text, i) => ctx.fillText(text, 0, (i - (baseline === "bottom" ? lines.length - 1 : 0)) * step))
    ctx.restore()
}

// The height of a capital letter in the page's text font, as a share of the font's size; asked
// for again once the font has arrived, which calls `arrived`.
let capRatio = 0
function capHeight(arrived) {
    if (!capRatio) {
        const ctx = document.createElement("canvas").getContext("2d")
        ctx.font = "100px TvrText"
        const m = ctx.measureText("H")
        capRatio = m.actualBoundingBoxAscent > 0 ? m.actualBoundingBoxAscent / 100 : 0.7
        if (!document.fonts.check("100px TvrText")) {
            document.fonts.load("100px TvrText").then(() => {
                capRatio = 0
                arrived()
            })
        }
    }
    return capRatio
}

// AutoCAD's colour index: the first nine and the greys; others through the parser's table.
const ACI = ["#000000", "#ff0000", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#ff00ff",
             "#ffffff", "#808080", "#c0c0c0"]

/**
 * The point of the label that the drag moves.
 * @param {import("./host_client.js").DraggedLabel} e
 * @returns {[number, number]}
 */
export function anchorOf(e) {
    return e.type === "TEXT" ? (e.defaultAlignment ? e.position : e.alignment) : e.location
}

/**
 * The label moved so that its anchor is at the point.
 * @param {import("./host_client.js").DraggedLabel} e
 * @param {number[]} point
 * @returns {import("./host_client.js").DraggedLabel}
 */
export function movedTo(e, [x, y]) {
    const [ax, ay] = anchorOf(e)
    /** @returns {[number, number]} */
    const shift = ([px, py]) => [px + x - ax, py + y - ay]
    return e.type === "TEXT" ? {...e, position: shift(e.position), alignment: shift(e.alignment)}
                             : {...e, location: shift(e.location)}
}

// The colour of the label being dragged, looked up once per drag rather than on every sample.
let dragColor = {revision: -1, source: null, colorIndex: null, layer: null, color: null}

function colorOf(page, e) {
    const revision = page.drawing.shownRevision
    if (dragColor.revision !== revision || dragColor.source !== e.source ||
        dragColor.colorIndex !== e.colorIndex || dragColor.layer !== e.layer) {
        dragColor = {revision, source: e.source, colorIndex: e.colorIndex, layer: e.layer,
                     color: lookUpColor(page.drawing.colors, e)}
    }
    return dragColor.color
}

function lookUpColor(colors, e) {
    const hex = n => "#" + n.toString(16).padStart(6, "0")
    const own = colors.labels[e.source]
    if (typeof own === "number") return hex(own)
    if (e.colorIndex > 0 && e.colorIndex < ACI.length) return ACI[e.colorIndex]
    const layer = colors.layers[e.layer]
    if (typeof layer === "number") return hex(layer)
    return "#ffffff"
}

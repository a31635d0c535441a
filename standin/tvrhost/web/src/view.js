// Where things are in the view of the viewer shown: drawing coordinates to the overlay's pixels
// and back, the scale, and the part of the drawing in view, in drawing coordinates (which
// survive a reload; the scene's origin may not).
import {Vector3} from "three"

/**
 * @param {import("dxf-viewer").DxfViewer} viewer
 * @param {HTMLElement} overlay the element the drawing is shown in, pixel for pixel
 * @returns {import("./host_client.js").Point} where the drawing's point x, y is in the overlay
 */
export function toScreen(viewer, overlay, x, y) {
    const origin = viewer.GetOrigin()
    const v = new Vector3(x - origin.x, y - origin.y, 0).project(viewer.GetCamera())
    return {x: (v.x + 1) / 2 * overlay.clientWidth, y: (1 - v.y) / 2 * overlay.clientHeight}
}

/**
 * @param {import("dxf-viewer").DxfViewer} viewer
 * @param {HTMLElement} overlay
 * @returns {import("./host_client.js").Point} the drawing's point at a point of the page
 */
export function toDrawing(viewer, overlay, clientX, clientY) {
    const rect = overlay.getBoundingClientRect()
    const v = new Vector3((clientX - rect.left) / rect.width * 2 - 1,
                          1 - (clientY - rect.top) / rect.height * 2, 0)
    v.unproject(viewer.GetCamera())
    const origin = viewer.GetOrigin()
    return {x: v.x + origin.x, y: v.y + origin.y}
}

export function pixelsPerUnit(viewer, overlay) {
    const camera = viewer.GetCamera()
    return overlay.clientWidth * camera.zoom / (camera.right - camera.left)
}

// The point as the host reads it, with enough decimals that a pixel's worth of cursor movement
// shows.
export function formatPoint({x, y}, perUnit) {
    const decimals = Math.min(9, Math.max(0, Math.ceil(Math.log10(perUnit)) + 1))
    const f = v => {
        const s = v.toFixed(decimals)
        return s.includes(".") ? s.replace(/\.?0+$/, "") || "0" : s
    }
    return f(x) + "," + f(y)
}

/**
 * The view: its middle and width in drawing coordinates; null while the viewer has no drawing.
 * @param {import("dxf-viewer").DxfViewer} viewer
 * @returns {{x: number, y: number, width: number} | null}
 */
export function currentView(viewer) {
    const camera = viewer.GetCamera()
    const origin = viewer.GetOrigin()
    if (!origin || !viewer.GetBounds()) return null
    return {
        x: camera.position.x + origin.x,
        y: camera.position.y + origin.y,
        width: (camera.right - camera.left) / camera.zoom,
    }
}

/** @param {import("dxf-viewer").DxfViewer} viewer */
export function restoreView(viewer, {x, y, width}) {
    const origin = viewer.GetOrigin()
    viewer.SetView(new Vector3(x - origin.x, y - origin.y, 0), width)
}

/** @param {import("dxf-viewer").DxfViewer} viewer */
export function fitView(viewer) {
    const b = viewer.GetBounds()
    const origin = viewer.GetOrigin()
    if (!b) return
    viewer.FitView(b.minX - origin.x, b.maxX - origin.x, b.minY - origin.y, b.maxY - origin.y)
}

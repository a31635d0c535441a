// Keeps a pan by dragging smooth where a frame of the drawing is slow to render (a software
// renderer, as with no GPU: 35-40 ms for a 10 MB drawing at 1200x800, most of it the vertices,
// so fewer pixels barely help). While the view is dragged, the last frame rendered is moved by
// the compositor (a CSS transform of the canvas) to where the view now puts it. The drawing is
// rendered again, filling what came into view, once the mouse rests for REST_MS, and at least
// every MOVING_MS while it keeps moving. When the drag ends, a frame is rendered at once: the
// still view is drawn exactly as always.
// Relies on the viewer's controls sending "start" and "end" around a drag.
import {Vector3} from "three"
import {onControlsMade} from "./dxf_viewer_adapter.js"

const REST_MS = 150
const MOVING_MS = 300

export function moveFramesWhileDragged(viewer) {
    const render = viewer.Render.bind(viewer)
    const canvas = viewer.GetCanvas()
    canvas.style.transformOrigin = "0 0"
    let dragged = false
    let refill = null    // the render due while the drag goes on
    let rendered = null  // the camera's matrices the canvas holds a frame of
    let renderedAt = 0
    let moved = false    // whether the canvas is shown moved

    const camera = () => viewer.GetCamera()
    const screenOf = (point, matrices) => {
        const v = point.clone().applyMatrix4(matrices.view).applyMatrix4(matrices.projection)
        return {x: (v.x + 1) / 2 * canvas.clientWidth, y: (1 - v.y) / 2 * canvas.clientHeight}
    }
    const matricesNow = () => {
        camera().updateMatrixWorld()
        return {view: camera().matrixWorldInverse.clone(),
                projection: camera().projectionMatrix.clone()}
    }

    viewer.Render = () => {
        if (!dragged || !rendered) {
            renderNow()
            return
        }
        // The view is orthographic and not turned: the old frame maps onto the new one by a
        // scale and a shift, found from where two points of the scene go.
        const now = matricesNow()
        const a = new Vector3(0, 0, 0), b = new Vector3(1, 1, 0)
        const a0 = screenOf(a, rendered), b0 = screenOf(b, rendered)
        const a1 = screenOf(a, now), b1 = screenOf(b, now)
        const scale = (b1.x - a1.x) / (b0.x - a0.x)
        if (!Number.isFinite(scale) || scale <= 0) {
            renderNow()
            return
        }
        const x = a1.x - scale * a0.x, y = a1.y - scale * a0.y
        canvas.style.transform = `translate(${x}px, ${y}px) scale(${scale})`
        moved = true
        clearTimeout(refill)
        const due = Math.min(REST_MS, renderedAt + MOVING_MS - performance.now())
        refill = setTimeout(renderNow, Math.max(0, due))
    }

    function renderNow() {
        clearTimeout(refill)
        refill = null
        render()
        rendered = matricesNow()
        renderedAt = performance.now()
        if (moved) {
            canvas.style.transform = ""
            moved = false
        }
    }

    onControlsMade(viewer, controls => {
        controls.addEventListener("start", () => { dragged = true })
        controls.addEventListener("end", () => {
            dragged = false
            if (moved || refill) renderNow()
        })
    })
}

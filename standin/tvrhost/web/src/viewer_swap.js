// The drawing on the page: two dxf-viewer viewers, one shown. When the whole drawing is read
// again, it goes into the hidden one while the shown one stays as it was, drawn and answering
// the mouse; they swap once the new one is ready. The second is made only then, as making one
// costs time at start. A change that added labels is drawn into the viewer shown instead, and
// one that took away (undo) or brought back (redo) labels drawn that way hides or shows their
// objects again; only a label that was read with the whole drawing, or drawn together with
// others, makes the page read the whole drawing again when it is taken away.
// Keeps its state in page.drawing (page_state.js).
import {Color, WebGLRenderer} from "three"
import {DxfViewer} from "dxf-viewer"
import {addScene, loadInViewer, loadInWorker, loadOptions, workerPort}
    from "./dxf_viewer_adapter.js"
import {FONTS} from "./fonts.js"
import {call} from "./host_client.js"
import {LabelSet} from "./label_set.js"
import {moveFramesWhileDragged} from "./moved_frames.js"
import {SmallLabels} from "./small_labels.js"
import {currentView, restoreView} from "./view.js"

/**
 * A viewer and what the page keeps with it.
 * @typedef {object} Shown
 * @property {HTMLElement} layer the element it draws in
 * @property {DxfViewer} viewer
 * @property {SmallLabels | null} small the labels of its drawing drawn as lines until the view
 *     shows them large enough to read
 */

/**
 * A label drawn into the drawing shown since it was read whole: its pick region, the viewer's
 * objects that draw it, whether they are shown, and whether they draw other labels too (the
 * labels of one change share their objects, so they cannot be hidden one by one).
 * @typedef {object} AddedLabel
 * @property {import("./host_client.js").LabelRegion} region
 * @property {import("three").Object3D[]} objects
 * @property {boolean} shown
 * @property {boolean} shared
 */

// The page's own messages to the worker, which dxf-viewer's protocol does not know.
const OWN_MESSAGES = ["GLYPHS", "LOADING"]

/**
 * @param {import("./page_state.js").Page} page
 * @param {object} on
 * @param {HTMLElement} on.container where the viewers' layers go, before `overlay`
 * @param {HTMLElement} on.overlay
 * @param {any} on.boot what boot.js started: the worker and its first load
 * @param {() => void} on.viewChanged the view or the drawing shown changed
 * @param {(message: string) => void} on.failed
 */
export function viewerSwap(page, {container, overlay, boot, viewChanged, failed}) {
    const drawing = page.drawing
    // The page's one dxf-viewer worker, for every load (worker.js keeps the fonts it parsed).
    const {worker} = boot

    // The first viewer is shown from the start, empty until the drawing arrives: a software
    // renderer (SwiftShader, as in the tests) takes 150-250 ms over the first frame of a canvas
    // that is on the screen, which is then spent while the worker prepares the drawing, not
    // after.
    /** @returns {Shown} */
    function makeViewer(hidden = true) {
        const layer = document.createElement("div")
        layer.className = hidden ? "viewer hidden" : "viewer"
        container.insertBefore(layer, overlay)
        const renderer = softwareRenderer()
        const v = new DxfViewer(layer, {
            clearColor: new Color("#000000"),
            autoResize: true,
            antialias: true,
            renderer,
        })
        // Only a software renderer is slow enough over a frame to need it during a drag.
        if (renderer) moveFramesWhileDragged(v)
        // Options go to the worker with every load; a renderer cannot be sent there.
        delete loadOptions(v).renderer
        /** @type {Shown} */
        const made = {layer, viewer: v, small: null}
        v.Subscribe("viewChanged", () => {
            viewChanged()
            made.small?.update()
        })
        v.Subscribe("resized", viewChanged)
        return made
    }

    // Brings the drawing shown up to the revision: the labels each change since the one shown
    // added are drawn into it; when a change is not to be had, the whole drawing is read again.
    async function showRevision(revision) {
        let complete = drawing.shownRevision > 0 && drawing.shownRevision < revision
        for (let next = drawing.shownRevision + 1; complete && next <= revision; next++) {
            complete = await addChange(next)
        }
        if (!complete) await loadDrawing(revision)
        drawing.loading = null
        // The drawing may have changed again meanwhile.
        catchUp()
        viewChanged()
    }

    // Starts bringing the drawing shown up to the host's revision, unless that is under way.
    function catchUp() {
        const revision = page.host.state.revision
        if (revision > drawing.shownRevision && revision > 0 && !drawing.loading) {
            drawing.loading = showRevision(revision)
        }
    }

    // Draws one change into the drawing shown: hides the labels it took away, shows again those
    // it brought back, and has the worker prepare the labels it added, exactly as it prepares a
    // whole drawing, whose objects join the viewer's scene. False when the change is not to be
    // had, or cannot be drawn so: the whole drawing is then read again.
    async function addChange(revision) {
        const started = performance.now()
        const viewer = drawing.front.viewer
        /** @type {{labels: import("./host_client.js").LabelRegion[], removed: string[]}} */
        let change
        try {
            change = await call("GET", "added?revision=" + revision)
        } catch {
            return false
        }
        // Taken away, and brought back: labels drawn into the drawing shown, each on its own.
        const hidden = change.removed.map(handle => drawing.added.get(handle))
        const known = change.labels.map(region => drawing.added.get(region.handle))
        const again = known.filter(Boolean)
        const fresh = change.labels.filter((_, i) => !known[i])
        if ([...hidden, ...again].some(label => !label || label.shared) ||
            again.length > 0 && fresh.length > 0) {
            return false
        }
        if (fresh.length > 0) {
            const port = workerPort(worker, OWN_MESSAGES)
            try {
                const {scene, dxf} = await loadInWorker(port, "api/added.dxf?revision=" + revision,
                                                        FONTS, {...loadOptions(viewer), smallText: null})
                const objects = addScene(viewer, scene)
                for (const region of fresh) {
                    drawing.added.set(region.handle,
                                      {region, objects, shown: true, shared: fresh.length > 1})
                }
                Object.assign(drawing.colors.labels, dxf.labels)
            } catch {
                return false
            } finally {
                port.terminate()
            }
        }
        for (const label of hidden) setShown(label, false)
        for (const label of again) setShown(label, true)
        if (hidden.length > 0 || again.length > 0) viewer.Render()
        drawing.labels = drawing.loadedLabels.withAdded(
            [...drawing.added.values()].filter(label => label.shown).map(label => label.region))
        drawing.shownRevision = revision
        drawing.placed = drawing.placed.filter(p => p.revision > revision)
        page.stats.changeMs.push(performance.now() - started)
        container.dataset.revision = String(revision)
        return true
    }

    /** @param {AddedLabel} label @param {boolean} shown */
    function setShown(label, shown) {
        label.shown = shown
        for (const object of label.objects) object.visible = shown
    }

    async function loadDrawing(revision) {
        const started = performance.now()
        // The first load is the one the worker did by itself, of the revision it read.
        const opened = boot.opened && await boot.opened
        boot.opened = null
        page.stats.opened ||= opened !== null
        const loaded = opened ? opened.revision : revision
        const port = workerPort(worker, OWN_MESSAGES, opened)
        const early = boot.labels
        boot.labels = null
        try {
            const regions = (early ?? Promise.resolve(null)).then(async got =>
                (got?.revision === loaded ? got : await labelRecords()).records)
            // The first revision goes into the viewer made at start, later ones into the other.
            const target = drawing.shownRevision < 0 ? drawing.front : (drawing.back ??= makeViewer())
            // Labels too small to read in the view the drawing is going to be shown in are drawn
            // as lines at first: the view is the one shown now, or the whole drawing.
            loadOptions(target.viewer).smallText = {
                width: Math.max(container.clientWidth, 1),
                height: Math.max(container.clientHeight, 1),
                shown: shownView(),
            }
            target.small?.close()
            target.small = null
            await loadInViewer(target.viewer,
                               `api/drawing.dxf?text=utf8&revision=${loaded}&lines=apart`, FONTS,
                               port)
            drawing.loadedLabels = drawing.labels = new LabelSet(await regions)
            drawing.added = new Map()
            drawing.colors = target.viewer.GetDxf()
            const small = port.scene?.smallLabels
            if (small?.heights.length > 0) {
                target.small = new SmallLabels(target.viewer, small, askGlyphs,
                                               scene => addScene(target.viewer, scene))
            }
            if (target !== drawing.front) {
                const view = shownView()
                if (view) restoreView(target.viewer, view)
                drawing.back = drawing.front
                drawing.front = target
                drawing.back.layer.classList.add("hidden")
                drawing.back.small?.close()
                drawing.back.small = null
                drawing.back.viewer.Clear()
            }
            drawing.front.layer.classList.remove("hidden")
            drawing.previewLabels = drawing.preview = null
            page.stats.firstShownMs ??= performance.now()
            drawing.front.small?.update()
            page.stats.loadMs.push(performance.now() - started)
            container.dataset.revision = String(loaded)
        } catch (e) {
            failed("cannot draw the drawing: " + e.message)
        } finally {
            port.terminate()
            boot.progress.done()
        }
        drawing.shownRevision = loaded
        drawing.placed = drawing.placed.filter(p => p.revision > loaded)
    }

    // The pick regions of the labels as the host has them now: {revision, records}.
    async function labelRecords() {
        const response = await fetch("api/labels")
        if (!response.ok) throw new Error(`cannot read the labels: HTTP ${response.status}`)
        return {revision: Number(response.headers.get("X-Revision")),
                records: await response.arrayBuffer()}
    }

    // The view shown, once a drawing is.
    function shownView() {
        return drawing.shownRevision < 0 ? null : currentView(drawing.front.viewer)
    }

    // The glyphs of some of the labels the worker drew as lines in its last load (`generation`),
    // as a scene of their own.
    let glyphRequests = 0
    function askGlyphs(generation, labels) {
        const id = ++glyphRequests
        return new Promise((resolve, reject) => {
            worker.addEventListener("message", function answer(event) {
                if (event.data?.type !== "GLYPHS" || event.data.id !== id) return
                worker.removeEventListener("message", answer)
                if (event.data.error) reject(new Error(event.data.error))
                else resolve(event.data.scene)
            })
            worker.postMessage({type: "GLYPHS", id, generation, labels})
        })
    }

    drawing.front = makeViewer(false)
    // Until the drawing is first drawn, the page shows its labels' extents (preview.js).
    boot.labels?.then(got => {
        if (got && drawing.shownRevision < 0) {
            drawing.previewLabels = new LabelSet(got.records)
            viewChanged()
        }
    })
    return {catchUp}
}

// Multisampled edges make a software renderer (SwiftShader, Chromium's when there is no GPU, as
// in the tests) several times slower: a frame of a 10 MB drawing took 14 s with them, 3 s
// without. So edges are smoothed only where a GPU draws. The context made to find out which
// renderer draws serves the viewer when it is a software one; otherwise the viewer makes its own.
function softwareRenderer() {
    const canvas = document.createElement("canvas")
    const attributes = {alpha: false, antialias: false, depth: false, stencil: false}
    const gl = /** @type {WebGL2RenderingContext | null} */ (canvas.getContext("webgl2", attributes))
    const info = gl?.getExtension("WEBGL_debug_renderer_info")
    const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : ""
    if (/SwiftShader|llvmpipe|softpipe/i.test(name)) {
        return new WebGLRenderer({canvas, context: gl, ...attributes})
    }
    gl?.getExtension("WEBGL_lose_context")?.loseContext()
    return undefined
}

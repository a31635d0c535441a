// The page of tvrhost --serve: draws the drawing with dxf-viewer and is one more source of the
// user's answers to the host's command line. Everything the command does happens in tvrhost;
// the page sends the lines a person would type there (pick X,Y, move X,Y, click X,Y, escape)
// and shows what the host prints.
//
// The page is served under /t/TOKEN/, so every relative URL it uses carries the token.
import {DxfViewer} from "dxf-viewer"
import {DxfWorker} from "dxf-viewer/src/DxfWorker.js"
import {Color, Vector3, WebGLRenderer} from "three"
import {FONTS} from "./fonts.js"
import {moveFramesWhileDragged} from "./moved_frames.js"
import {SmallLabels} from "./small_labels.js"

// The page's one dxf-viewer worker, for every load (worker.js keeps the fonts it parsed), and the
// first load, both started by boot.js before this script ran.
const boot = window.tvrBoot
const {worker} = boot

// Asked for by boot.js: a request made from this script's top level would have the browser's
// developer tools (as in the tests) parse all of it again to record where it was made from.
const claimed = boot.claimed
const firstState = boot.state

const $ = id => document.getElementById(id)
const container = $("drawing")
const overlay = $("overlay")
const transcript = $("transcript")
const line = $("line")

// For tests and the benchmark: timings, and where a drawing point is on the screen.
const stats = window.tvrStats = {loadMs: [], changeMs: [], dragMs: [], polls: 0, opened: false}
window.tvrPage = {
    clientPoint(x, y) {
        const rect = overlay.getBoundingClientRect()
        const p = toScreen(x, y)
        return {x: rect.left + p.x, y: rect.top + p.y}
    },
    labels: () => labels,
    state: () => state,
    picked: () => picked.map(label => label.handle),
    placed: () => placed.map(({label}) => anchorOf(label)),
    hover: () => hover?.handle ?? null,
    busy: () => sending !== null || pendingMove !== null || loading !== null ||
                shownRevision < state.revision || Boolean(front.small?.busy()),
    // How a label is drawn: "lines" or "glyphs" when it was too small to read in the view the
    // drawing was read for (small_labels.js), null when it was drawn with its glyphs from the start.
    drawnAs(handle) {
        const i = front.small?.labels.handles.indexOf(handle) ?? -1
        return i < 0 ? null : front.small.made[i] === 2 ? "glyphs" : "lines"
    },
    drawingPoint: (clientX, clientY) => toDrawing(clientX, clientY),
    // Lit pixels of the drawing itself (not the overlay) in a square around a point of the page.
    ink(clientX, clientY, radius) {
        viewer.Render()  // the canvas can be read until the frame is shown
        const canvas = viewer.GetCanvas()
        const rect = canvas.getBoundingClientRect()
        const scale = canvas.width / rect.width
        const size = Math.round(2 * radius * scale)
        const copy = Object.assign(document.createElement("canvas"), {width: size, height: size})
        const ctx = copy.getContext("2d")
        ctx.drawImage(canvas, (clientX - rect.left - radius) * scale,
                      (clientY - rect.top - radius) * scale, size, size, 0, 0, size, size)
        const data = ctx.getImageData(0, 0, size, size).data
        let lit = 0
        for (let i = 0; i < data.length; i += 4) lit += data[i] + data[i + 1] + data[i + 2] > 96
        return lit
    },
}

// Two viewers, one shown: when the whole drawing is read again, it goes into the hidden one while
// the shown one stays as it was, drawn and answering the mouse; they swap once the new one is
// ready. The second is made only then, as making one costs time at start.
// The first is shown from the start, empty until the drawing arrives: a software renderer
// (SwiftShader, as in the tests) takes 150-250 ms over the first frame of a canvas that is on
// the screen, which is then spent while the worker prepares the drawing, not after.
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
    delete v.options.renderer
    // `small`: the labels of the drawing shown that are drawn as lines until the view shows them
    // large enough to read.
    const made = {layer, viewer: v, small: null}
    v.Subscribe("viewChanged", () => {
        drawOverlay()
        made.small?.update()
    })
    v.Subscribe("resized", drawOverlay)
    return made
}

// Multisampled edges make a software renderer (SwiftShader, Chromium's when there is no GPU, as in
// the tests) several times slower: a frame of a 10 MB drawing took 14 s with them, 3 s without.
// So edges are smoothed only where a GPU draws. The context made to find out which renderer
// draws serves the viewer when it is a software one; otherwise the viewer makes its own.
function softwareRenderer() {
    const canvas = document.createElement("canvas")
    const attributes = {alpha: false, antialias: false, depth: false, stencil: false}
    const gl = canvas.getContext("webgl2", attributes)
    const info = gl?.getExtension("WEBGL_debug_renderer_info")
    const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : ""
    if (/SwiftShader|llvmpipe|softpipe/i.test(name)) {
        return new WebGLRenderer({canvas, context: gl, ...attributes})
    }
    gl?.getExtension("WEBGL_lose_context")?.loseContext()
    return undefined
}

let front = makeViewer(false)
let back = null
let viewer = front.viewer

let client = null        // this tab's claim on the session; null when another tab holds it
let state = {asking: "stopped", prompt: "", drag: null, revision: -1}
let outputEnd = 0        // how much of the host's output the pane shows
let shownRevision = -1  // the revision of the drawing shown
let loading = null       // the load in progress
let labels = []          // {handle, corners: [[x, y] x 4], margin}, in drawing order
let hover = null         // the label a click would pick
let picked = []          // labels picked in the running command
let pointer = null       // the cursor in drawing coordinates
let sending = null       // the request in flight
let linesSent = 0        // counts lines sent, so that a poll answered before one is dropped
let pendingMove = null   // the latest cursor position not yet sent as a drag sample
let moveSentAt = 0
let placed = []          // labels put down that the drawing does not show yet
let colors = {labels: {}, layers: {}}  // the colours given to labels (by handle) and layers
let error = ""           // the last failure, shown until the user does something again

// ----- the host ---------------------------------------------------------------------------------

async function call(method, path, body) {
    const response = await fetch("api/" + path, {
        method,
        headers: body ? {"Content-Type": "application/json"} : {},
        body: body ? JSON.stringify(body) : undefined,
    })
    const data = await response.json().catch(() => ({error: response.statusText}))
    if (!response.ok) throw Object.assign(new Error(data.error || response.statusText), {status: response.status})
    return data
}

// One line at a time: the next is sent once the host asks again. A line the user sends is their
// next action, which takes the last failure off the status line; a drag sample is only the mouse
// moving and leaves it.
function send(text, sample = false) {
    if (!sample) showError("")
    const run = async () => {
        linesSent++
        try {
            show(await call("POST", "input", {client, line: text, since: outputEnd}))
        } catch (e) {
            // Another tab has taken the session over: this one only watches from now on.
            if (e.status === 409 && e.message.startsWith("another tab")) {
                client = null
                show(state)
            }
            showError(e.message)
        }
    }
    sending = (sending ?? Promise.resolve()).then(run)
    const mine = sending
    mine.then(() => { if (sending === mine) sending = null })
    return mine
}

// Drag samples are sent one at a time, always the latest cursor position.
function sendMove(point) {
    pendingMove = point
    if (sending) return
    const next = pendingMove
    pendingMove = null
    moveSentAt = performance.now()
    send("move " + formatPoint(next), true).then(() => {
        if (state.asking === "drag" && state.drag) {
            stats.dragMs.push(performance.now() - moveSentAt)
        }
        if (pendingMove && state.asking === "drag") sendMove(pendingMove)
    })
}

function show(next) {
    if (next.outputEnd !== undefined) appendOutput(next)
    const wasRunning = state.asking === "pick" || state.asking === "drag"
    state = next
    if (state.asking === "command" || !wasRunning && state.asking !== "pick") picked = []
    // Most answers (drag samples) change none of this; an element written to is laid out and
    // painted again, which the next sample would wait for.
    update($("prompt"), "textContent", promptText())
    update(line, "disabled", !client || state.asking === "stopped")
    update($("tvr"), "disabled", !client || state.asking !== "command")
    update($("save"), "disabled", !client || state.asking !== "command")
    update(container, "className",
           state.asking === "pick" ? "picking" : state.asking === "drag" ? "placing" : "")
    showStatus()
    if (state.revision > shownRevision && state.revision > 0 && !loading) {
        loading = showRevision(state.revision)
    }
    if (state.asking !== "pick") hover = null
    drawOverlay()
}

function update(element, property, value) {
    if (element[property] !== value) element[property] = value
}

function appendOutput({output, outputStart, outputEnd: end}) {
    if (end <= outputEnd) return
    const text = outputStart > outputEnd ? "[...]\n" + output : output.slice(outputEnd - outputStart)
    outputEnd = end
    // The pane keeps the last part of a long session.
    const all = (transcript.textContent + text.replaceAll("\r", "")).slice(-200000)
    transcript.textContent = all
    transcript.scrollTop = transcript.scrollHeight
}

function promptText() {
    switch (state.asking) {
        case "command": return "Command:"
        case "pick": return state.prompt.trim() || "Select objects:"
        case "drag": return "Place it (click, Esc cancels):"
        default: return ""
    }
}

// The status line: the last failure, if any, then what the state says.
function showStatus() {
    const now = state.asking === "stopped" ? "tvrhost has stopped"
        : !client ? "read-only: this session is driven from another tab"
        : state.modified ? "unsaved changes" : ""
    const status = $("status")
    update(status, "textContent", [error, now].filter(Boolean).join(" | "))
    status.classList.toggle("error", error !== "")
}

function showError(text) {
    error = text
    showStatus()
}

// ----- the drawing ------------------------------------------------------------------------------

// Brings the drawing shown up to the revision: the labels each change since the one shown added
// are drawn into it; when a change is not to be had, the whole drawing is read again.
async function showRevision(revision) {
    let complete = shownRevision > 0 && shownRevision < revision
    for (let next = shownRevision + 1; complete && next <= revision; next++) {
        complete = await addChange(next)
    }
    if (!complete) await loadDrawing(revision)
    loading = null
    // The drawing may have changed again meanwhile.
    if (state.revision > shownRevision) loading = showRevision(state.revision)
    drawOverlay()
}

// Draws what one change added into the drawing shown: the worker prepares the added labels
// exactly as it prepares a whole drawing, and their objects join the viewer's scene.
async function addChange(revision) {
    const started = performance.now()
    const port = workerPort()
    try {
        const [{labels: added}, {scene, dxf}] = await Promise.all([
            call("GET", "added?revision=" + revision),
            new DxfWorker(port).Load("api/added.dxf?revision=" + revision, FONTS,
                                     {...viewer.options, smallText: null}),
        ])
        addScene(viewer, scene)
        labels = labels.concat(added)
        Object.assign(colors.labels, dxf.labels)
    } catch (e) {
        return false
    } finally {
        port.terminate()
    }
    shownRevision = revision
    placed = placed.filter(p => p.revision > revision)
    stats.changeMs.push(performance.now() - started)
    container.dataset.revision = revision
    return true
}

// Adds a scene prepared by dxf-viewer's worker to the viewer's, as the viewer's own Load() adds
// a drawing's batches (dxf-viewer has no public call that adds to a loaded drawing). The new
// scene's coordinates are relative to its own origin, so its objects are moved to the viewer's.
function addScene(target, scene) {
    const objects = target.GetScene().children
    const first = objects.length
    for (const batch of scene.batches) target._LoadBatch(scene, batch)
    const origin = target.GetOrigin()
    for (const object of objects.slice(first)) {
        object.position.set(scene.origin.x - origin.x, scene.origin.y - origin.y, 0)
        object.updateMatrix()
    }
    target.Render()
}

async function loadDrawing(revision) {
    const started = performance.now()
    // The first load is the one the worker did by itself, of the revision it read.
    const opened = boot.opened && await boot.opened
    boot.opened = null
    stats.opened ||= opened !== null
    const loaded = opened ? opened.revision : revision
    const port = workerPort(opened)
    const early = boot.labels
    boot.labels = null
    try {
        const outlines = (early ?? Promise.resolve(null)).then(got =>
            got?.revision === loaded ? got : call("GET", "labels"))
        // The first revision goes into the viewer made at start, later ones into the other.
        const target = shownRevision < 0 ? front : (back ??= makeViewer())
        // Labels too small to read in the view the drawing is going to be shown in are drawn as
        // lines at first: the view is the one shown now, or the whole drawing.
        target.viewer.options.smallText = {
            width: Math.max(container.clientWidth, 1),
            height: Math.max(container.clientHeight, 1),
            shown: currentView(),
        }
        target.small?.close()
        target.small = null
        await target.viewer.Load({
            url: "api/drawing.dxf?revision=" + loaded,
            fonts: FONTS,
            workerFactory: () => port,
        })
        labels = (await outlines).labels
        colors = target.viewer.GetDxf()
        const small = port.scene?.smallLabels
        if (small?.heights.length > 0) {
            target.small = new SmallLabels(target.viewer, small, askGlyphs,
                                           scene => addScene(target.viewer, scene))
        }
        if (target !== front) {
            const view = currentView()
            if (view) restoreView(target.viewer, view)
            back = front
            front = target
            viewer = front.viewer
            back.layer.classList.add("hidden")
            back.small?.close()
            back.small = null
            back.viewer.Clear()
        }
        front.layer.classList.remove("hidden")
        front.small?.update()
        stats.loadMs.push(performance.now() - started)
        container.dataset.revision = loaded
    } catch (e) {
        showError("cannot draw the drawing: " + e.message)
    } finally {
        port.terminate()
    }
    shownRevision = loaded
    placed = placed.filter(p => p.revision > loaded)
}

// The worker as one load sees it. dxf-viewer ends the worker it was given once a load is done;
// here that only takes this load's listeners off the page's worker. Loads run one at a time.
// Given a load the worker has done already (`done`), the port answers the load with it.
// The port keeps the scene of the load's answer (`scene`), which the viewer does not give out.
function workerPort(done = null) {
    const listeners = []
    let answered = false  // whether this port answered the load itself
    const port = {
        scene: null,
        addEventListener(type, listener) {
            // The worker's own messages (the answers to askGlyphs) are not dxf-viewer's.
            const answer = event => {
                if (event.data?.type === "GLYPHS") return
                port.scene = event.data?.data?.scene ?? port.scene
                listener(event)
            }
            worker.addEventListener(type, answer)
            listeners.push([type, answer])
        },
        postMessage(message, transfers) {
            // The load done already is answered here, and so is the end of that load, which
            // the worker would only acknowledge.
            if (message.type === "LOAD" && done || message.type === "DESTROY" && answered) {
                const {seq, type, signature} = message
                const data = type === "LOAD" ? {scene: done.scene, dxf: done.dxf} : null
                port.scene = data?.scene ?? port.scene
                answered = true
                done = null
                queueMicrotask(() => {
                    for (const [kind, listener] of listeners) {
                        if (kind === "message") listener({data: {seq, type, signature, data}})
                    }
                })
                return
            }
            worker.postMessage(message, transfers)
        },
        terminate() {
            for (const [type, listener] of listeners.splice(0)) {
                worker.removeEventListener(type, listener)
            }
        },
    }
    return port
}

// The glyphs of some of the labels the worker drew as lines in its last load (`generation`), as a
// scene of their own.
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

// The view in drawing coordinates, which survive a reload (the scene's origin may not).
function currentView() {
    const camera = viewer.GetCamera()
    const origin = viewer.GetOrigin()
    if (shownRevision < 0 || !origin || !viewer.GetBounds()) return null
    return {
        x: camera.position.x + origin.x,
        y: camera.position.y + origin.y,
        width: (camera.right - camera.left) / camera.zoom,
    }
}

function restoreView(target, {x, y, width}) {
    const origin = target.GetOrigin()
    target.SetView({x: x - origin.x, y: y - origin.y}, width)
}

function fitView() {
    const b = viewer.GetBounds()
    const origin = viewer.GetOrigin()
    if (!b) return
    viewer.FitView(b.minX - origin.x, b.maxX - origin.x, b.minY - origin.y, b.maxY - origin.y)
}

function toScreen(x, y) {
    const origin = viewer.GetOrigin()
    const v = new Vector3(x - origin.x, y - origin.y, 0).project(viewer.GetCamera())
    return {x: (v.x + 1) / 2 * overlay.clientWidth, y: (1 - v.y) / 2 * overlay.clientHeight}
}

function toDrawing(clientX, clientY) {
    const rect = overlay.getBoundingClientRect()
    const v = new Vector3((clientX - rect.left) / rect.width * 2 - 1,
                          1 - (clientY - rect.top) / rect.height * 2, 0)
    v.unproject(viewer.GetCamera())
    const origin = viewer.GetOrigin()
    return {x: v.x + origin.x, y: v.y + origin.y}
}

function pixelsPerUnit() {
    const camera = viewer.GetCamera()
    return overlay.clientWidth * camera.zoom / (camera.right - camera.left)
}

// Enough decimals that a pixel's worth of cursor movement shows.
function formatPoint({x, y}) {
    const decimals = Math.min(9, Math.max(0, Math.ceil(Math.log10(pixelsPerUnit())) + 1))
    const f = v => {
        const s = v.toFixed(decimals)
        return s.includes(".") ? s.replace(/\.?0+$/, "") || "0" : s
    }
    return f(x) + "," + f(y)
}

// The same test as the host's pick by point: inside the outline or within its margin.
function outlineHolds(label, p) {
    for (let i = 0; i < 4; i++) {
        const [ax, ay] = label.corners[i]
        const [bx, by] = label.corners[(i + 1) % 4]
        const ex = bx - ax, ey = by - ay
        const length = Math.hypot(ex, ey)
        if (length === 0) continue
        if ((ex * (p.y - ay) - ey * (p.x - ax)) / length < -label.margin) return false
    }
    return true
}

// The topmost (last drawn) label under the cursor, as the host picks.
function labelAt(p) {
    for (let i = labels.length - 1; i >= 0; i--) {
        if (outlineHolds(labels[i], p)) return labels[i]
    }
    return null
}

// ----- the overlay: hover, picked labels, the label being placed ---------------------------------

function drawOverlay() {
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
    if (!viewer.GetOrigin()) return
    for (const label of picked) outline(ctx, label, "#ffcc00", [])
    if (hover) outline(ctx, hover, "#33ddff", [6, 4])
    for (const {label} of placed) drawLabel(ctx, label)
    if (state.asking === "drag" && state.drag) drawLabel(ctx, state.drag)
}

function outline(ctx, label, color, dash) {
    ctx.save()
    ctx.strokeStyle = color
    ctx.lineWidth = 2
    ctx.setLineDash(dash)
    ctx.beginPath()
    label.corners.forEach(([x, y], i) => {
        const p = toScreen(x, y)
        if (i === 0) ctx.moveTo(p.x, p.y); else ctx.lineTo(p.x, p.y)
    })
    ctx.closePath()
    ctx.stroke()
    ctx.restore()
}

// The label as the drawing will hold it: its text, height, rotation, width factor,
// justification and colour, at the point the host last sampled.
function drawLabel(ctx, e) {
    const anchor = anchorOf(e)
    const p = toScreen(anchor[0], anchor[1])
    const angle = e.type === "TEXT" ? e.rotation : Math.atan2(e.direction[1], e.direction[0])
    ctx.save()
    ctx.translate(p.x, p.y)
    ctx.rotate(-angle)
    ctx.scale(e.widthFactor ?? 1, 1)
    // DXF heights are the height of a capital letter; the canvas sizes the whole em.
    ctx.font = `${e.height * pixelsPerUnit() / capHeight()}px TvrText, TvrCJK`
    ctx.fillStyle = colorOf(e)
    let align = "left", baseline = "alphabetic"
    if (e.type === "TEXT") {
        align = [, "center", "right", , "center"][e.horizontalMode] ?? "left"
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
    const step = e.height * pixelsPerUnit() * 5 / 3
    lines.forEach((text, i) => ctx.fillText(text, 0, (i - (baseline === "bottom" ? lines.length - 1 : 0)) * step))
    ctx.restore()
}

let capRatio = 0
function capHeight() {
    if (!capRatio) {
        const ctx = document.createElement("canvas").getContext("2d")
        ctx.font = "100px TvrText"
        const m = ctx.measureText("H")
        capRatio = m.actualBoundingBoxAscent > 0 ? m.actualBoundingBoxAscent / 100 : 0.7
        if (!document.fonts.check("100px TvrText")) {
            document.fonts.load("100px TvrText").then(() => { capRatio = 0; drawOverlay() })
        }
    }
    return capRatio
}

// AutoCAD's colour index: the first nine and the greys; others through the parser's table.
const ACI = ["#000000", "#ff0000", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#ff00ff",
             "#ffffff", "#808080", "#c0c0c0"]

// The point of the label that the drag moves.
function anchorOf(e) {
    return e.type === "TEXT" ? (e.defaultAlignment ? e.position : e.alignment) : e.location
}

function movedTo(e, [x, y]) {
    const [ax, ay] = anchorOf(e)
    const shift = ([px, py]) => [px + x - ax, py + y - ay]
    return e.type === "TEXT" ? {...e, position: shift(e.position), alignment: shift(e.alignment)}
                             : {...e, location: shift(e.location)}
}

// The colour of the label being dragged, looked up once per drag rather than on every sample.
let dragColor = {revision: -1, source: null, color: null}

function colorOf(e) {
    if (dragColor.revision !== shownRevision || dragColor.source !== e.source ||
        dragColor.colorIndex !== e.colorIndex || dragColor.layer !== e.layer) {
        dragColor = {revision: shownRevision, source: e.source, colorIndex: e.colorIndex,
                     layer: e.layer, color: lookUpColor(e)}
    }
    return dragColor.color
}

function lookUpColor(e) {
    const hex = n => "#" + n.toString(16).padStart(6, "0")
    const own = colors.labels[e.source]
    if (typeof own === "number") return hex(own)
    if (e.colorIndex > 0 && e.colorIndex < ACI.length) return ACI[e.colorIndex]
    const layer = colors.layers[e.layer]
    if (typeof layer === "number") return hex(layer)
    return "#ffffff"
}

// ----- the mouse and the keyboard ---------------------------------------------------------------

let downAt = null
container.addEventListener("pointerdown", e => {
    if (e.button === 0) downAt = {x: e.clientX, y: e.clientY}
})
container.addEventListener("pointerup", e => {
    if (e.button !== 0 || !downAt) return
    const moved = Math.hypot(e.clientX - downAt.x, e.clientY - downAt.y)
    downAt = null
    if (moved > 4 || !client) return  // a pan, not a click
    const p = toDrawing(e.clientX, e.clientY)
    if (state.asking === "pick") {
        const label = labelAt(p)
        send("pick " + formatPoint(p)).then(() => {
            if (label && state.asking !== "command" && !picked.includes(label)) {
                picked.push(label)
                drawOverlay()
            }
        })
    } else if (state.asking === "drag") {
        pendingMove = null
        const at = formatPoint(p)
        const label = state.drag
        const revision = state.revision
        send("click " + at).then(() => {
            // Until the changed drawing is drawn, which takes a while for a large one, the label
            // is shown where it was put down.
            if (label && state.revision !== revision && state.revision !== shownRevision) {
                placed.push({revision: state.revision, label: movedTo(label, at.split(",").map(Number))})
                drawOverlay()
            }
        })
    }
})
container.addEventListener("pointermove", e => {
    pointer = toDrawing(e.clientX, e.clientY)
    if (state.asking === "pick") {
        const label = labelAt(pointer)
        if (label !== hover) {
            hover = label
            drawOverlay()
        }
    } else if (state.asking === "drag" && client && !downAt) {
        sendMove(pointer)
    }
})
container.addEventListener("contextmenu", e => {
    e.preventDefault()
    cancel()
})
document.addEventListener("keydown", e => {
    if (e.key === "Escape") {
        e.preventDefault()
        line.value = ""
        cancel()
    }
})

function cancel() {
    if (client && (state.asking === "pick" || state.asking === "drag")) {
        pendingMove = null
        send("escape")
    }
}

$("commandLine").addEventListener("submit", e => {
    e.preventDefault()
    const text = line.value.trim()
    line.value = ""
    if (text) send(text)
})
$("tvr").addEventListener("click", () => send("tvr"))
$("save").addEventListener("click", () => send("save"))
$("fit").addEventListener("click", fitView)

// ----- start ------------------------------------------------------------------------------------

// A poll's answer may be older than that of a line sent while it was on its way (the host answered
// the poll first); showing it would put back a state the host has left, so it is dropped.
async function poll() {
    if (!sending) {
        const before = linesSent
        try {
            const next = await call("GET", "state?since=" + outputEnd)
            if (!sending && linesSent === before) {
                show(next)
                stats.polls++
            }
        } catch (e) {
            show({...state, asking: "stopped"})
            return
        }
    }
    setTimeout(poll, 1000)
}

async function start() {
    const first = await firstState
    client = (await claimed).client
    $("name").textContent = first.name
    document.title = first.name + " - tvrhost"
    $("download").setAttribute("download", first.name)
    show(first)
    setTimeout(poll, 1000)
    line.focus()
}

start()

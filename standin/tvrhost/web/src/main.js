// The page of tvrhost --serve: draws the drawing with dxf-viewer and is one more source of the
// user's answers to the host's command line. Everything the command does happens in tvrhost;
// the page sends the lines a person would type there (pick X,Y, click X,Y, escape) and the
// mouse's moves during a drag, and shows what the host prints.
//
// This module wires the page's parts to its elements, the mouse and the keyboard: the host's
// client (host_client.js), the drawing shown (viewer_swap.js) and what is drawn over it
// (overlay.js), which share their state in one object (page_state.js).
import {hostClient} from "./host_client.js"
import {keptDrawing} from "./kept_drawing.js"
import {anchorOf, drawOverlay, movedTo} from "./overlay.js"
import {openDrawing} from "./open_drawing.js"
import {newPage} from "./page_state.js"
import {fitView, formatPoint, pixelsPerUnit, toDrawing, toScreen} from "./view.js"
import {viewerSwap} from "./viewer_swap.js"

const $ = id => document.getElementById(id)
const container = $("drawing")
const overlay = /** @type {HTMLCanvasElement} */ ($("overlay"))
const transcript = $("transcript")
const line = /** @type {HTMLInputElement} */ ($("line"))
const banner = $("banner")

// Started by boot.js before this script ran: the worker and its first load, the state and this
// tab's claim. (A request made from this script's top level would have the browser's developer
// tools, as in the tests, parse all of it again to record where it was made from.)
const boot = window.tvrBoot

const page = newPage()
const redraw = () => drawOverlay(page, container, overlay)
const host = hostClient(page, show, showError)
const drawing = viewerSwap(page, {container, overlay, boot, viewChanged: redraw, failed: showError})
const viewer = () => page.drawing.front.viewer
const kept = keptDrawing(/** @type {HTMLAnchorElement} */ ($("download")))
const opening = openDrawing({page, line: text => host.line(text), show, failed: showError})

// For tests and the benchmark: timings, and where a drawing point is on the screen.
window["tvrStats"] = page.stats
page.stats.phases = boot.progress.phases
window["tvrPage"] = {
    clientPoint(x, y) {
        const rect = overlay.getBoundingClientRect()
        const p = toScreen(viewer(), overlay, x, y)
        return {x: rect.left + p.x, y: rect.top + p.y}
    },
    labels: () => page.drawing.labels.toArray(),
    labelCount: () => page.drawing.labels.length,
    labelAtIndex: i => page.drawing.labels.at(i),
    state: () => page.host.state,
    picked: () => page.mouse.picked.map(label => label.handle),
    placed: () => page.drawing.placed.map(({label}) => anchorOf(label)),
    hover: () => page.mouse.hover?.handle ?? null,
    busy: () => page.host.sending !== null || page.host.pendingMove !== null ||
                page.drawing.loading !== null ||
                page.drawing.shownRevision < page.host.state.revision ||
                Boolean(page.drawing.front.small?.busy()),
    // How a label is drawn: "lines" or "glyphs" when it was too small to read in the view the
    // drawing was read for (small_labels.js), null when it was drawn with its glyphs from the start.
    drawnAs(handle) {
        const small = page.drawing.front.small
        const i = small?.labels.handles.split("\n").indexOf(handle) ?? -1
        return i < 0 ? null : small.made[i] === 2 ? "glyphs" : "lines"
    },
    drawingPoint: (clientX, clientY) => toDrawing(viewer(), overlay, clientX, clientY),
    // Lit pixels of the drawing itself (not the overlay) in a square around a point of the page.
    ink(clientX, clientY, radius) {
        viewer().Render()  // the canvas can be read until the frame is shown
        const canvas = viewer().GetCanvas()
        const rect = canvas.getBoundingClientRect()
        const scale = canvas.width / rect.width
        const size = Math.round(2 * radius * scale)
        const copy = Object.assign(document.createElement("canvas"), {width: size, height: size})
        const ctx = copy.getContext("2d")
        ctx.drawImage(canvas, (clientX - rect.left - radius) * scale,
                      (clientY - rect.top - radius) * scale, size, size, 0, 0, size, size)
        const data = ctx.getImageData(0, 0, size, size).data
        let lit = 0
        for (let i = 0; i < data.length; i += 4) lit += Number(data[i] + data[i + 1] + data[i + 2] > 96)
        return lit
    },
}

// ----- the host's answers -------------------------------------------------------------------------

/** @param {import("./host_client.js").HostState} next */
function show(next) {
    if (next.outputEnd !== undefined) appendOutput(next)
    const before = page.host.state.asking
    const wasRunning = before === "pick" || before === "drag"
    const state = page.host.state = next
    opening.seen(state)
    if (state.asking === "command" || !wasRunning && state.asking !== "pick") page.mouse.picked = []
    const client = page.host.client
    // Most answers (drag samples) change none of this; an element written to is laid out and
    // painted again, which the next sample would wait for.
    update($("prompt"), "textContent", promptText(state))
    update(line, "disabled", !client || state.asking === "stopped")
    update($("tvr"), "disabled", !client || state.asking !== "command")
    update($("save"), "disabled", !client || state.asking !== "command")
    update($("undo"), "disabled", !client || state.asking !== "command" || !state.canUndo)
    update($("redo"), "disabled", !client || state.asking !== "command" || !state.canRedo)
    update(container, "className",
           state.asking === "pick" ? "picking" : state.asking === "drag" ? "placing" : "")
    showStatus()
    showBanner()
    drawing.catchUp()
    if (state.asking !== "stopped" && state.revision > 0) kept.changed(state.revision)
    if (state.asking !== "pick") page.mouse.hover = null
    redraw()
}

function update(element, property, value) {
    if (element[property] !== value) element[property] = value
}

/** @param {import("./host_client.js").HostState} answer */
function appendOutput({output, outputStart, outputEnd: end}) {
    const shown = page.host.outputEnd
    if (end <= shown) return
    const text = outputStart > shown ? "[...]\n" + output : output.slice(shown - outputStart)
    page.host.outputEnd = end
    // The pane keeps the last part of a long session.
    const all = (transcript.textContent + text.replaceAll("\r", "")).slice(-200000)
    transcript.textContent = all
    transcript.scrollTop = transcript.scrollHeight
}

/** @param {import("./host_client.js").HostState} state */
function promptText(state) {
    switch (state.asking) {
        case "command": return "Command:"
        case "pick": return state.prompt.trim() || "Select objects:"
        case "drag": return "Place it (click, Esc cancels):"
        case "question": return state.prompt.trim().split("\n").at(-1)
        default: return ""
    }
}

// The status line: the last failure, if any, then what the state says.
function showStatus() {
    const {state, client, error} = page.host
    const now = state.asking === "stopped" ? "tvrhost has stopped"
        : !client ? "read-only: this session is driven from another tab"
        : state.modified ? "unsaved changes" : ""
    const status = $("status")
    update(status, "textContent", [error, now].filter(Boolean).join(" | "))
    status.classList.toggle("error", error !== "")
}

// The banner above the drawing: the host's question with its two answers, or that tvrhost has
// stopped, said plainly (the page can do nothing more then, but give the drawing it had).
let stoppedSaid = false
function showBanner() {
    const {state, client} = page.host
    const asked = state.asking === "question" && client !== null
    if (state.asking === "stopped" && !stoppedSaid && page.host.state.revision >= 0) {
        stoppedSaid = true
        const copy = kept.hostStopped() ? " Download gives the drawing as this page last had it."
            : state.modified ? " The page has no copy of the drawing to give." : ""
        const name = $("name").textContent
        $("bannerText").textContent = state.modified
            ? "tvrhost has stopped, with changes not saved. They are kept in its journal: start " +
              `tvrhost again on ${name} to recover them.${copy}`
            : `tvrhost has stopped.${copy}`
    } else if (asked) {
        update($("bannerText"), "textContent", state.prompt.replace(/\s*\(yes\/no\)\s*$/, ""))
    }
    update($("yes"), "hidden", !asked)
    update($("no"), "hidden", !asked)
    update(banner, "hidden", !asked && !stoppedSaid)
    banner.classList.toggle("stopped", stoppedSaid)
}

function showError(text) {
    page.host.error = text
    showStatus()
}

// ----- the mouse and the keyboard ------------------------------------------------------------------

const mouse = page.mouse

container.addEventListener("pointerdown", e => {
    if (e.button === 0) mouse.downAt = {x: e.clientX, y: e.clientY}
})
container.addEventListener("pointerup", e => {
    if (e.button !== 0 || !mouse.downAt) return
    const moved = Math.hypot(e.clientX - mouse.downAt.x, e.clientY - mouse.downAt.y)
    mouse.downAt = null
    if (moved > 4 || !page.host.client) return  // a pan, not a click
    const p = toDrawing(viewer(), overlay, e.clientX, e.clientY)
    const at = formatPoint(p, pixelsPerUnit(viewer(), overlay))
    const state = page.host.state
    if (state.asking === "pick") {
        const label = page.drawing.labels.labelAt(p)
        host.line("pick " + at).then(() => {
            if (label && page.host.state.asking !== "command" &&
                !mouse.picked.some(other => other.handle === label.handle)) {
                mouse.picked.push(label)
                redraw()
            }
        })
    } else if (state.asking === "drag") {
        host.dropMove()
        const label = state.drag
        const revision = state.revision
        host.line("click " + at).then(() => {
            // Until the changed drawing is drawn, which takes a while for a large one, the label
            // is shown where it was put down.
            const now = page.host.state.revision
            if (label && now !== revision && now !== page.drawing.shownRevision) {
                page.drawing.placed.push({revision: now,
                                          label: movedTo(label, at.split(",").map(Number))})
                redraw()
            }
        })
    }
})
container.addEventListener("pointermove", e => {
    const p = toDrawing(viewer(), overlay, e.clientX, e.clientY)
    const asking = page.host.state.asking
    if (asking === "pick") {
        const label = page.drawing.labels.labelAt(p)
        if (label?.handle !== mouse.hover?.handle) {
            mouse.hover = label
            redraw()
        }
    } else if (asking === "drag" && page.host.client && !mouse.downAt) {
        host.sendMove(p)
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
        return
    }
    // In the command field the keys undo typing, as in any text field.
    const step = undoKey(e)
    if (step && e.target !== line) {
        e.preventDefault()
        if (page.host.client && page.host.state.asking === "command") host.line(step)
    }
})

// Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo (Cmd on a Mac); null for any other key.
/** @param {KeyboardEvent} e @returns {"undo" | "redo" | null} */
function undoKey(e) {
    if (!(e.ctrlKey || e.metaKey) || e.altKey) return null
    const key = e.key.toLowerCase()
    if (key === "z") return e.shiftKey ? "redo" : "undo"
    if (key === "y" && !e.shiftKey) return "redo"
    return null
}

function cancel() {
    const asking = page.host.state.asking
    if (page.host.client && (asking === "pick" || asking === "drag")) {
        host.dropMove()
        host.line("escape")
    }
}

$("commandLine").addEventListener("submit", e => {
    e.preventDefault()
    const text = line.value.trim()
    line.value = ""
    if (text) host.line(text)
})
$("tvr").addEventListener("click", () => host.line("tvr"))
$("save").addEventListener("click", () => host.line("save"))
$("undo").addEventListener("click", () => host.line("undo"))
$("redo").addEventListener("click", () => host.line("redo"))
$("yes").addEventListener("click", () => host.line("yes"))
$("no").addEventListener("click", () => host.line("no"))
$("fit").addEventListener("click", () => fitView(viewer()))

// ----- start ---------------------------------------------------------------------------------------

async function start() {
    const first = await boot.state
    page.host.client = (await boot.claimed).client
    $("name").textContent = first.name
    document.title = first.name + " - tvrhost"
    $("download").setAttribute("download", first.name)
    show(first)
    host.startPolling()
    line.focus()
}

start()

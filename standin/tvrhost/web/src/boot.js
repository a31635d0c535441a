// Runs before the page's script, which takes a while to arrive and compile: meanwhile the worker
// that reads drawings is made, and reads the drawing as it is now by itself (worker.js), so that
// its fetching and preparing overlap the page's start. page.js (main.js) takes over what is
// started here.
"use strict"
window.tvrBoot = (() => {
    // Named after the size of the window, which the drawing's canvas will about fill: the
    // worker draws the labels too small to read at that size as lines (worker.js).
    const size = {width: Math.max(innerWidth, 1), height: Math.max(innerHeight, 1)}
    const worker = new Worker("opening.js", {name: JSON.stringify(size)})
    const state = fetch("api/state?since=0").then(response => response.json())
    // This tab's claim on the session: {client}, or {client: null} when refused. A tab loaded
    // again for the drawing the host opened (open_drawing.js) rejoins as what it was: the one
    // that drives the session, or one that only watches.
    const rejoin = sessionStorage.getItem("tvrRejoin")
    sessionStorage.removeItem("tvrRejoin")
    const claimed = fetch("api/claim", {
        method: "POST",
        headers: {"Content-Type": "application/json"},
        body: rejoin === null ? "{}" : JSON.stringify({rejoin}),
    }).then(response => response.ok ? response.json() : {client: null}).catch(() => ({client: null}))
    // The pick regions of the labels, for the preview and the first load: {revision, records}
    // (label_set.js), or null when not to be had. A large drawing has megabytes of them. The host
    // has none for a moment after it starts (revision 0): they are asked for again, a little
    // later, for at most LABELS_TRIES times. They may be of another revision than the drawing
    // the worker reads: the page then asks again.
    const LABELS_TRIES = 100, LABELS_AGAIN_MS = 50
    const labelsOnceRead = tries => fetch("api/labels").then(response => {
        if (!response.ok) return null
        const revision = Number(response.headers.get("X-Revision"))
        if (revision === 0 && tries > 1) {
            return new Promise(wait => setTimeout(wait, LABELS_AGAIN_MS))
                .then(() => labelsOnceRead(tries - 1))
        }
        return response.arrayBuffer().then(records => ({revision, records}))
    }).catch(() => null)
    const labels = labelsOnceRead(LABELS_TRIES)
    // The worker's first load: {revision, scene, dxf} as dxf-viewer's worker answers a load, or
    // null when it failed (the page then asks for the drawing itself).
    // A worker that fails to start answers nothing, which counts as a failure too.
    const opened = new Promise(resolve => {
        worker.addEventListener("message", function opened(event) {
            if (event.data?.type !== "OPENED") return
            worker.removeEventListener("message", opened)
            const done = event.data.data
            resolve(Number.isInteger(done?.revision) && done.revision > 0 ? done : null)
        })
        worker.addEventListener("error", () => resolve(null), {once: true})
    })
    return {worker, state, claimed, labels, opened, progress: loadProgress(worker)}
})()

// The bar under the drawing that says what a load of the whole drawing is doing and how far it
// is, from the worker's LOADING messages (worker.js), until the page has drawn it (done()). Each
// phase takes its share of the bar; reading takes the share of the bytes read. `phases` keeps when
// each began (ms from the page's start), for the benchmark.
function loadProgress(worker) {
    const SAID = {
        reading: "Reading the drawing",
        parsing: "Reading its entities",
        preparing: "Preparing its lines and labels",
        drawing: "Drawing it",
    }
    const SHARES = {reading: [0, 0.3], parsing: [0.3, 0.55], preparing: [0.55, 0.85],
                    drawing: [0.85, 1]}
    const now = {phase: null, done: 0, total: 0}
    const phases = []
    const megabytes = bytes => (bytes / 1e6).toFixed(1)
    function show() {
        const box = document.getElementById("progress")
        if (!box) return
        box.hidden = now.phase === null
        if (now.phase === null) return
        const [from, to] = SHARES[now.phase]
        const share = now.total > 0 ? now.done / now.total : 0
        box.querySelector("progress").value = from + (to - from) * share
        box.querySelector("span").textContent = SAID[now.phase] +
            (now.total > 0 ? `: ${megabytes(now.done)} of ${megabytes(now.total)} MB` : "...")
    }
    worker.addEventListener("message", event => {
        if (event.data?.type !== "LOADING") return
        if (event.data.phase !== now.phase) phases.push({phase: event.data.phase, ms: performance.now()})
        Object.assign(now, event.data)
        show()
    })
    document.addEventListener("DOMContentLoaded", show)
    return {
        phases,
        done() {
            if (now.phase !== null) phases.push({phase: "drawn", ms: performance.now()})
            now.phase = null
            show()
        },
    }
}

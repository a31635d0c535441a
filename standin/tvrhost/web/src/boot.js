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
    // This tab's claim on the session: {client}, or {client: null} when refused.
    const claimed = fetch("api/claim", {
        method: "POST",
        headers: {"Content-Type": "application/json"},
        body: "{}",
    }).then(response => response.ok ? response.json() : {client: null}).catch(() => ({client: null}))
    // The pick regions of the labels, for the first load: {revision, records} (label_set.js), or
    // null when not to be had. A large drawing has megabytes of them. They may be of another
    // revision than the drawing the worker reads (none yet, when the host has not finished
    // reading the drawing): the page then asks again.
    const labels = fetch("api/labels").then(response => response.ok ? response.arrayBuffer().then(
        records => ({revision: Number(response.headers.get("X-Revision")), records})) : null)
        .catch(() => null)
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
    return {worker, state, claimed, labels, opened}
})()

// Runs before the page's script, which takes a while to arrive and compile: meanwhile the worker
// that reads drawings is made, and asked for the drawing as it is now, so that its fetching and
// preparing overlap the page's start. page.js (main.js) takes over what is started here.
"use strict"
window.tvrBoot = (() => {
    // Each font is loaded only when the drawing has a character that the ones before it lack:
    // most drawings need only the first two (subset_fonts.py says what each holds).
    const fonts = ["latin.ttf", "cjk.ttf", "cjk-2.ttf", "cjk-more.ttf", "latin-more.ttf"]
    const worker = new Worker("worker.js")
    const boot = {worker, fonts, url: null, load: null}
    boot.state = fetch("api/state?since=0").then(response => response.json())
    boot.state.then(state => {
        if (!(state.revision > 0)) return
        // A request in dxf-viewer's worker protocol (DxfWorker.js), numbered below the numbers
        // dxf-viewer gives its own, with its default options.
        const seq = -1
        boot.url = "api/drawing.dxf?revision=" + state.revision
        boot.load = new Promise(resolve => {
            worker.addEventListener("message", function answer(event) {
                if (event.data?.seq !== seq || event.data.type === "PROGRESS") return
                worker.removeEventListener("message", answer)
                resolve(event.data)
            })
        })
        worker.postMessage({seq, type: "LOAD", signature: "DxfWorkerMsg",
                            data: {url: boot.url, fonts, options: {}}})
    }, () => {})
    return boot
})()

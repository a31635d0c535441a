// The worker's first script (boot.js starts the worker with it): asks for the drawing as it is
// when the page opens, its plain lines, and the two fonts that most drawings need, before the worker's code
// (worker.js, hundreds of kilobytes) is fetched and compiled, then runs that code, which takes
// what arrived from self.tvrOpening. The requests are made from this small script: a browser's
// developer tools (as in the tests) record where each request was made from, which in a large
// script's top level means parsing all of it again.
import {FONTS} from "./fonts.js"

// A font's bytes are read as they arrive, not when the drawing's text first needs the font: a
// body not read fills the way it comes by, and the rest of it then came only when the worker
// asked for it, in the middle of preparing the drawing. The worker is given them as a response.
const read = url => fetch(url).then(response => response.arrayBuffer().then(bytes =>
    new Response(bytes, {status: response.status, statusText: response.statusText})))

// The drawing as the viewer reads it: its texts in UTF-8, decoded by the host (web_server.h),
// without its plain lines, which come prepared (plain_lines.h); they are asked for once the
// drawing's answer has begun, when the host has them.
const drawing = fetch("api/drawing.dxf?text=utf8&lines=apart")
self.tvrOpening = {
    drawing,
    lines: drawing.then(() => fetch("api/lines")).then(response => {
        if (!response.ok) throw new Error(`cannot read the drawing's lines: HTTP ${response.status}`)
        return response.arrayBuffer()
    }),
    fonts: new Map(FONTS.slice(0, 2).map(url => [url, read(url)])),
}
importScripts("worker.js")

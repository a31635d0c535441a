// dxf-viewer's web worker: fetches, parses and prepares a drawing and its fonts away from the
// page's thread, so the page keeps answering the mouse and the command line while it loads.
//
// The page keeps one worker for all its loads: the whole drawing, then each change (the labels
// a placement added, as a small DXF file). So the worker stays when dxf-viewer ends a load with
// DESTROY, and a font is fetched and parsed once, not on every load.
//
// The first load is the worker's own: it reads the drawing that opening.js asked for as soon as
// the worker started, without waiting for the page's script (which arrives and compiles
// meanwhile) to ask, and sends the result as an OPENED message.
//
// A load whose options carry `smallText` (the canvas and the view the drawing will be shown in)
// draws the labels too small to read there as lines (small_text_scene.js); the page then asks for
// their glyphs with GLYPHS messages as its view comes to show them larger.
import {lazyFont, parseDrawing, readHostLines, registerPatterns, SceneSteps, sceneTransfers,
    serveLoads, withHostLines, workerScope} from "./dxf_viewer_adapter.js"
import {FONTS} from "./fonts.js"
import {smallLabelTransfers, SmallTextScene} from "./small_text_scene.js"

const opening = self.tvrOpening

// What the page needs of the parsed drawing, instead of the parsed drawing, which is large to
// send: the colours that labels and layers are given, for the label being dragged.
function colorsOf(dxf) {
    const labels = {}
    for (const entity of dxf.entities ?? []) {
        const label = entity.type === "TEXT" || entity.type === "MTEXT"
        if (label && typeof entity.color === "number") {
            labels[entity.handle] = entity.color
        }
    }
    const layers = {}
    for (const [name, layer] of Object.entries(dxf.tables?.layer?.layers ?? {})) {
        if (typeof layer.color === "number") layers[name] = layer.color
    }
    return {labels, layers}
}

const parsedFonts = new Map()

// A drawing with patterned (not solid) hatches has dxf-viewer's hatch patterns registered before
// it is prepared.
function hasPatterns(dxf) {
    const patterned = entities =>
        (entities ?? []).some(entity => entity.type === "HATCH" && !entity.isSolid)
    return patterned(dxf.entities) ||
           Object.values(dxf.blocks ?? {}).some(block => patterned(block.entities))
}

// Tells the page how far a load of a whole drawing is (boot.js shows it): the phase it is in
// ("reading", "parsing", "preparing" or "drawing") and, while reading, the bytes read of all.
// Reading says so at most every PROGRESS_MS.
const PROGRESS_MS = 100
let progressSaid = 0
function progress(phase, done = 0, total = 0) {
    const now = performance.now()
    if (phase === "reading" && done < total && now - progressSaid < PROGRESS_MS) return
    progressSaid = now
    workerScope.postMessage({type: "LOADING", phase, done, total})
}

// The bytes of a response, read as they arrive, saying how far when `say` (a load of a whole
// drawing, whose size the response gives: the drawing the host makes as it sends it has no
// length yet, and X-Length-About gives the length of the file it is made from, which it is
// about).
async function readBytes(response, say) {
    const total = Number(response.headers.get("Content-Length") ??
                         response.headers.get("X-Length-About"))
    if (!say || !response.body || !(total > 0)) return new Uint8Array(await response.arrayBuffer())
    let bytes = new Uint8Array(total)
    let read = 0
    const reader = response.body.getReader()
    for (;;) {
        const {done, value} = await reader.read()
        if (done) break
        if (read + value.length > bytes.length) {
            const more = new Uint8Array(Math.max(bytes.length * 2, read + value.length))
            more.set(bytes.subarray(0, read))
            bytes = more
        }
        bytes.set(value, read)
        read += value.length
        progress("reading", read, total)
    }
    return bytes.subarray(0, read)
}

// The drawing in a response, parsed. The host sends every drawing with its texts in UTF-8 as
// it reads and draws them, whatever the drawing's release and code page, its escapes and %%
// codes already read (web_server.h): the page decodes nothing itself, so it draws what the host
// reads.
async function readDrawing(response, say = false) {
    if (!response.ok) {
        throw new Error(`Failed to fetch DXF file: HTTP ${response.status} ${response.statusText}`)
    }
    const bytes = await readBytes(response, say)
    if (say) progress("parsing")
    return parseDrawing(bytes)
}

// The labels the last load with `smallText` drew as lines, for making their glyphs:
// {generation, drawing (the parsed drawing without its entities), entities, options, fonts}.
let small = null
let generations = 0

// The host's plain lines (api/lines), which a whole drawing's DXF comes without.
async function hostLines() {
    const response = await fetch("api/lines")
    if (!response.ok) throw new Error(`cannot read the drawing's lines: HTTP ${response.status}`)
    return response.arrayBuffer()
}

// Prepares a drawing as dxf-viewer's own worker does, with the patterns registered when needed;
// `source` is the drawing's URL or its response. A whole drawing is loaded with `smallText`, and
// its DXF comes without its plain lines, which the host sends prepared (plain_lines.h); a change
// is a few labels.
async function load(source, fonts, options, linesAnswer = null) {
    const fetchers = fontFetchers(fonts ?? [])
    const whole = Boolean(options.smallText)
    const linesArriving = whole ? linesAnswer ?? hostLines() : null
    const response = typeof source === "string" ? await fetch(source) : source
    const dxf = await readDrawing(response, whole)
    if (whole) progress("preparing")
    if (hasPatterns(dxf)) await registerPatterns()
    const scene = whole ? new SmallTextScene(options, options.smallText) : new SceneSteps(options)
    const addLines = whole ? withHostLines(scene, readHostLines(await linesArriving)) : null
    await scene.Build(dxf, fetchers)
    if (addLines) scene.scene = addLines(scene.scene)
    if (whole) progress("drawing")
    if (scene.small) {
        const generation = ++generations
        small = {generation, drawing: {header: dxf.header, tables: dxf.tables, blocks: {}},
                 entities: scene.small.entities, options: {...options, smallText: null}, fonts}
        scene.scene.smallLabels = {generation, ...scene.small.rows}
    }
    return {scene: scene.scene, dxf: colorsOf(dxf)}
}

function fontFetchers(urls) {
    return urls.map(url => async () => {
        if (!parsedFonts.has(url)) {
            // A font that failed to arrive is fetched again by the next load.
            const asked = opening.fonts.get(url) ?? fetch(url)
            opening.fonts.delete(url)
            parsedFonts.set(url, asked.then(response => {
                if (!response.ok) {
                    throw new Error(`cannot fetch ${url}: HTTP ${response.status}`)
                }
                return response.arrayBuffer()
            }).then(lazyFont).catch(e => {
                parsedFonts.delete(url)
                throw e
            }))
        }
        return parsedFonts.get(url)
    })
}

// The glyphs of some of the small labels (indices into the last load's), as a scene of their own.
async function glyphsOf({generation, labels}) {
    if (small?.generation !== generation) throw new Error("the drawing has been read again")
    const scene = new SceneSteps(small.options)
    await scene.Build({...small.drawing, entities: labels.map(i => small.entities[i])},
                      fontFetchers(small.fonts))
    return scene.scene
}

const dxfViewersMessage = serveLoads(load, fontFetchers)
self.onmessage = event => {
    if (event.data?.type === "GLYPHS") {
        const {type, id} = event.data
        glyphsOf(event.data).then(scene => workerScope.postMessage({type, id, scene}, sceneTransfers(scene)),
                                  e => workerScope.postMessage({type, id, error: String(e)}))
    } else {
        dxfViewersMessage(event)
    }
}

// The revision read is the one the server says it sent; the page catches up from there. The
// drawing will be shown whole in a canvas about the size of the window (boot.js names the worker
// after it).
opening.drawing.then(async response => {
    const revision = Number(response.headers.get("X-Revision"))
    const smallText = {...JSON.parse(self.name), shown: null}
    const {scene, dxf} = await load(response, FONTS, {smallText}, opening.lines)
    const small = scene.smallLabels ? smallLabelTransfers(scene.smallLabels) : []
    workerScope.postMessage({type: "OPENED", data: {revision, scene, dxf}},
                            [...sceneTransfers(scene), ...small])
}).catch(e => workerScope.postMessage({type: "OPENED", error: String(e)}))

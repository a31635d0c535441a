// Every place where the page reaches into dxf-viewer beyond its public API (DxfViewer and its
// documented methods), named for what the page does with it. The rest of the page imports only
// "dxf-viewer" and this module (eslint.config.mjs holds it to that); its build half,
// dxf_viewer_build.mjs, changes how dxf-viewer's parser reads a file and pins the version these
// rely on, checked at build time. An upgrade of dxf-viewer is a look at these two files.
//
// What is relied on, as dxf-viewer 1.0.49 has it:
// - the viewer: _LoadBatch (adds a prepared scene's batches, as Load does), the colour
//   materials (_GetSimpleColorMaterial), its controls, made again by _CreateControls at every
//   load, and its options object, which Load sends to the worker;
// - the worker protocol: messages {seq, type, signature, data}, LOAD and DESTROY requests
//   answered with the same seq, type and signature; DxfWorker's _Load and _CreateFontFetchers;
// - the scene: DxfScene's decomposition of TEXT and MTEXT (_DecomposeText, _DecomposeMText),
//   _ProcessEntity, _UpdateBounds, _BuildScene, the entity's layer, colour and text style
//   (_GetEntityLayer, _GetEntityColor, _GetEntityTextStyle), the font walk (_FetchFonts,
//   _FilterEntity), `bounds` and `origin` while building, and the text renderer's
//   _GetCharShape, `fonts` (GetCharPath) and `stubShape`, and what it reads of an opentype.js
//   font (its glyphs by character, unitsPerEm, charToGlyphIndex, getKerningValue);
// - the modules below src/ that are no part of the package's index.
// A version without them fails the first load, loudly.
import {BatchingKey} from "dxf-viewer/src/BatchingKey.js"
import {DxfScene} from "dxf-viewer/src/DxfScene.js"
import {DxfWorker} from "dxf-viewer/src/DxfWorker.js"
import {MTextFormatParser} from "dxf-viewer/src/MTextFormatParser.js"
import DxfParser from "dxf-viewer/src/parser/DxfParser.js"
import {getAcadColor} from "dxf-viewer/src/parser/ParseHelpers.js"
import opentype from "opentype.js"

export {MTextFormatParser}

for (const name of ["_DecomposeText", "_DecomposeMText", "_ProcessEntity", "_UpdateBounds",
    "_BuildScene", "_GetEntityLayer", "_GetEntityColor", "_GetEntityTextStyle", "_FetchFonts",
    "_FilterEntity"]) {
    if (typeof DxfScene.prototype[name] !== "function") {
        throw new Error(`dxf-viewer's DxfScene has no ${name}: dxf_viewer_adapter.js needs a new look`)
    }
}

// ----- the drawing -------------------------------------------------------------------------------

// The drawing parsed from its text, or from its UTF-8 bytes, which the parser as
// dxf_viewer_build.mjs changes it reads as they are (parseSync takes only a text; _parse hands
// what it is given on to the reader).
export function parseDrawing(source) {
    return typeof source === "string" ? new DxfParser().parseSync(source)
                                      : new DxfParser()._parse(source)
}

// Registers dxf-viewer's hatch patterns, which dxf_viewer_build.mjs keeps out of the worker's
// start (they are parsed as they are registered): a drawing with patterned hatches needs them.
export const registerPatterns = () => import("dxf-viewer/src/patterns/index.js")

// A font as dxf-viewer's text renderer reads it, read lazily. opentype.js reads every glyph of
// a font up front unless asked not to (lowMemory), and that takes most of the time of a font of
// thousands of glyphs when a drawing uses a few dozen; the renderer, though, lists the glyphs
// by walking them all. Here the list comes from the character map, each entry reading its
// glyph the first time the renderer draws it.
class LazyGlyph {
    constructor(font, index, unicode) {
        this.font = font
        this.index = index
        this.unicode = unicode
    }
    get glyph() { return this.font.glyphs.get(this.index) }
    get path() { return this.glyph.path }
    get advanceWidth() { return this.glyph.advanceWidth }
    get xMin() { return this.glyph.xMin }
    get xMax() { return this.glyph.xMax }
    get yMin() { return this.glyph.yMin }
    get yMax() { return this.glyph.yMax }
}

export function lazyFont(data) {
    const font = opentype.parse(data, {lowMemory: true})
    const glyphs = {}
    for (const [code, index] of Object.entries(font.tables.cmap.glyphIndexMap)) {
        glyphs[code] = new LazyGlyph(font, index, Number(code))
    }
    return {
        glyphs: {glyphs},
        unitsPerEm: font.unitsPerEm,
        charToGlyphIndex: c => font.charToGlyphIndex(c),
        getKerningValue: (left, right) => font.getKerningValue(left, right),
    }
}

// ----- lines the host prepared ----------------------------------------------------------------------

/**
 * Plain lines of the drawing as the host sends them (api/lines, plain_lines.h): a header and
 * each group's segments as 32-bit floats relative to the origin.
 * @typedef {object} HostLines
 * @property {number[] | null} origin
 * @property {number[] | null} bounds [minX, minY, maxX, maxY]
 * @property {{layer: string, colorIndex: number | null, color: number | null, floats: number}[]} groups
 * @property {Float32Array} floats every group's, in turn
 */

/** @param {ArrayBuffer} answer @returns {HostLines} */
export function readHostLines(answer) {
    const length = new DataView(answer).getUint32(0, true)
    const header = JSON.parse(new TextDecoder().decode(new Uint8Array(answer, 4, length)))
    const begin = Math.ceil((4 + length) / 8) * 8
    return {...header, floats: new Float32Array(answer, begin)}
}

// Has a scene about to be built (SceneSteps) take in the host's lines: its bounds take them in,
// and its origin is theirs, so that their vertices need no moving; their batches' keys are made
// while the scene has its layers (beforeBuild). Returns what adds them to the scene once built.
export function withHostLines(scene, lines) {
    if (!lines.origin) return serialized => serialized
    const [x, y] = lines.origin
    const [minX, minY, maxX, maxY] = lines.bounds
    for (const point of [{x, y}, {x: minX, y: minY}, {x: maxX, y: maxY}]) scene._UpdateBounds(point)
    let keys = []
    const before = scene.beforeBuild.bind(scene)
    scene.beforeBuild = () => {
        keys = lines.groups.map(group => hostLinesKey(scene, group))
        before()
    }
    return serialized => addHostLines(serialized, lines, keys)
}

// The batch key of a group of the host's lines: of the layer and colour dxf-viewer gives an
// entity with those groups (its parser's way with groups 62 and 420, then its scene's); null for
// a frozen layer's, which dxf-viewer leaves out.
function hostLinesKey(scene, group) {
    const entity = {type: "LINE", layer: group.layer}
    if (group.colorIndex !== null) {
        entity.colorIndex = group.colorIndex
        entity.color = getAcadColor(Math.abs(group.colorIndex))
    }
    if (group.color !== null) entity.color = group.color
    if (!scene._FilterEntity(entity)) return null
    return new BatchingKey(group.layer, null, BatchingKey.GeometryType.LINES,
                           scene._GetEntityColor(entity, null), 0)
}

// The serialized scene with the host's lines as batches of line segments.
function addHostLines(serialized, lines, keys) {
    if (lines.floats.length === 0) return serialized
    const old = new Float32Array(serialized.vertices)
    const vertices = new Float32Array(old.length + lines.floats.length)
    vertices.set(old)
    vertices.set(lines.floats, old.length)
    const batches = [...serialized.batches]
    let offset = old.length
    lines.groups.forEach((group, i) => {
        if (keys[i]) batches.push({key: keys[i], verticesOffset: offset, verticesSize: group.floats})
        offset += group.floats
    })
    return {...serialized, vertices: vertices.buffer, batches}
}

// ----- the viewer ---------------------------------------------------------------------------------

// Adds a scene prepared by dxf-viewer's worker to the viewer's, as the viewer's own Load() adds
// a drawing's batches (dxf-viewer has no public call that adds to a loaded drawing). The new
// scene's coordinates are relative to its own origin, so its objects are moved to the viewer's.
// Returns the objects added, which the caller may hide and show again.
export function addScene(viewer, scene) {
    const objects = viewer.GetScene().children
    const first = objects.length
    for (const batch of scene.batches) viewer._LoadBatch(scene, batch)
    const origin = viewer.GetOrigin()
    const added = objects.slice(first)
    for (const object of added) {
        object.position.set(scene.origin.x - origin.x, scene.origin.y - origin.y, 0)
        object.updateMatrix()
    }
    viewer.Render()
    return added
}

// The material the viewer draws lines of the colour with (the colour as the drawing gives it).
export function colorMaterial(viewer, color) {
    return viewer._GetSimpleColorMaterial(color)
}

// Calls made(controls) with the viewer's pan and zoom controls each time it makes them anew.
export function onControlsMade(viewer, made) {
    const create = viewer._CreateControls.bind(viewer)
    viewer._CreateControls = () => {
        create()
        made(viewer.controls)
    }
}

// The options the viewer sends to the worker with every load, which the page adds its own to.
export function loadOptions(viewer) {
    return viewer.options
}

// ----- the worker protocol -------------------------------------------------------------------------

/**
 * A message of dxf-viewer's worker protocol, either way.
 * @typedef {object} WorkerMessage
 * @property {number} seq the request's number, which its answer carries
 * @property {string} type DxfWorker.WorkerMsg's LOAD, DESTROY or PROGRESS
 * @property {string} signature
 * @property {any} [data] the request's data, or the answer's
 * @property {string} [error] an answer's failure
 */

/**
 * What a load answers with: the scene prepared and what the page keeps of the parsed drawing.
 * @typedef {object} LoadAnswer
 * @property {any} scene DxfScene's serialized scene
 * @property {any} dxf
 */

const {LOAD, DESTROY} = DxfWorker.WorkerMsg

/**
 * @param {WorkerMessage} message
 * @param {any} data
 * @returns {WorkerMessage} the answer to the request
 */
const answerTo = ({seq, type, signature}, data) => ({seq, type, signature, data})

/**
 * The worker's global scope, as the worker's side of the protocol uses it (the page's types
 * know only a window's).
 * @type {{postMessage(message: any, transfer?: Transferable[]): void}}
 */
export const workerScope = /** @type {any} */ (self)

/**
 * The page's worker as one load sees it (workerPort).
 * @typedef {object} WorkerPort
 * @property {any} scene the scene of the load's answer
 * @property {(type: string, listener: (event: any) => void) => void} addEventListener
 * @property {(message: WorkerMessage, transfers?: Transferable[]) => void} postMessage
 * @property {() => void} terminate takes the load's listeners off the worker
 */

// The buffers of a scene that its message hands over rather than copies.
export const sceneTransfers = scene => [scene.vertices, scene.indices, scene.transforms]

// The page's worker as one load by DxfViewer.Load sees it. dxf-viewer ends the worker it was
// given once a load is done; here that only takes this load's listeners off the page's worker.
// Loads run one at a time. Given a load the worker has done already (`done`), the port answers
// the load with it. The port keeps the scene of the load's answer (`scene`), which the viewer
// does not give out. Messages of the page's own (`type` in `own`) are not dxf-viewer's.
/**
 * @param {Worker} worker
 * @param {string[]} own
 * @param {LoadAnswer | null} done
 * @returns {WorkerPort}
 */
export function workerPort(worker, own, done = null) {
    const listeners = []
    let answered = false  // whether this port answered the load itself
    const port = {
        scene: null,
        addEventListener(type, listener) {
            const answer = event => {
                if (own.includes(event.data?.type)) return
                port.scene = event.data?.data?.scene ?? port.scene
                listener(event)
            }
            worker.addEventListener(type, answer)
            listeners.push([type, answer])
        },
        postMessage(message, transfers) {
            // The load done already is answered here, and so is the end of that load, which
            // the worker would only acknowledge.
            if (message.type === LOAD && done || message.type === DESTROY && answered) {
                const data = message.type === LOAD ? {scene: done.scene, dxf: done.dxf} : null
                port.scene = data?.scene ?? port.scene
                answered = true
                done = null
                queueMicrotask(() => {
                    for (const [kind, listener] of listeners) {
                        if (kind === "message") listener({data: answerTo(message, data)})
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

/**
 * Loads a drawing into the viewer through the port, which stands in for the worker that
 * DxfViewer.Load makes.
 * @param {import("dxf-viewer").DxfViewer} viewer
 * @param {string} url
 * @param {string[]} fonts
 * @param {WorkerPort} port
 * @returns {Promise<void>}
 */
export function loadInViewer(viewer, url, fonts, port) {
    return viewer.Load({url, fonts, workerFactory: () => /** @type {any} */ (port)})
}

/**
 * Loads a drawing through the worker as DxfViewer.Load does, without a viewer (a part of a
 * drawing that is then added with addScene).
 * @param {WorkerPort} port
 * @param {string} url
 * @param {string[]} fonts
 * @param {object} options
 * @returns {Promise<LoadAnswer>}
 */
export function loadInWorker(port, url, fonts, options) {
    return new DxfWorker(port).Load(url, fonts, options)
}

// The worker's side: dxf-viewer's worker, which stays when a load ends with DESTROY (the page
// keeps one worker for all its loads). `load(source, fonts, options)` prepares a drawing, as
// `{scene, dxf}`; `fontFetchers(urls)` gives dxf-viewer's font fetchers. Returns the handler of
// dxf-viewer's messages, which answers on `self`.
export function serveLoads(load, fontFetchers) {
    class LastingWorker extends DxfWorker {
        constructor(port) {
            super(port, true)
        }

        _Load(source, fonts, options) {
            return load(source, fonts, options)
        }

        _CreateFontFetchers(urls) {
            return fontFetchers(urls)
        }
    }
    const port = {postMessage: (message, transfers) => workerScope.postMessage(message, transfers)}
    new LastingWorker(port)
    return event => {
        if (event.data?.type === DESTROY) {
            workerScope.postMessage(answerTo(event.data, null))
        } else {
            port.onmessage(event)
        }
    }
}

// ----- the scene ------------------------------------------------------------------------------------

// dxf-viewer's DxfScene with its steps under the names the page's scenes use: they override the
// hooks and call the steps.
export class SceneSteps extends DxfScene {
    constructor(options) {
        super(options)
    }

    // Hook: whether a label of the drawing itself (not of a block) is left out of the build's
    // walk, to be made by beforeBuild or later.
    deferLabel(_entity) {
        return false
    }

    // Hook: the entities whose texts the font walk looks at (every one, as dxf-viewer walks).
    fontWalkEntities(entities) {
        return entities
    }

    // Hook: runs once every entity has been walked, before the scene is made of the parts.
    beforeBuild() {}

    // The parts (glyphs and lines) dxf-viewer makes of a label of the drawing itself.
    labelParts(entity) {
        return entity.type === "TEXT" ? super._DecomposeText(entity, null)
                                      : super._DecomposeMText(entity, null)
    }

    addPart(part) {
        this._ProcessEntity(part, null)
    }

    takeIntoBounds(point) {
        this._UpdateBounds(point)
    }

    // The drawing's bounds so far, {minX, maxX, minY, maxY}, or null.
    drawingBounds() {
        return this.bounds
    }

    sceneOrigin() {
        return this.origin
    }

    entityLayer(entity) {
        return this._GetEntityLayer(entity, null)
    }

    entityColor(entity) {
        return this._GetEntityColor(entity, null)
    }

    entityTextStyle(entity) {
        return this._GetEntityTextStyle(entity)
    }

    isShown(entity) {
        return this._FilterEntity(entity)
    }

    // Runs make() with the text layout taking each character's shape from shapeOf(char).
    withCharShapes(shapeOf, make) {
        const renderer = this.textRenderer
        renderer._GetCharShape = shapeOf
        try {
            return make()
        } finally {
            delete renderer._GetCharShape
        }
    }

    // How the text layout draws a character: {font, advance, bounds, inked}, from the first font
    // that has it, else from the shape it draws for a missing one; null when there is neither.
    charMetrics(char) {
        const renderer = this.textRenderer
        for (const font of renderer.fonts) {
            const glyph = font.GetCharPath(char)
            if (glyph) {
                return {font, advance: glyph.advance, bounds: glyph.bounds,
                        inked: glyph.path.subPaths.length > 0}
            }
        }
        const stub = renderer.stubShape
        return stub ? {font: stub.font, advance: stub.advance, bounds: stub.bounds,
                       inked: stub.vertices?.length > 0} : null
    }

    *_DecomposeText(entity, blockCtx) {
        if (blockCtx || !this.deferLabel(entity)) yield* super._DecomposeText(entity, blockCtx)
    }

    *_DecomposeMText(entity, blockCtx) {
        if (blockCtx || !this.deferLabel(entity)) yield* super._DecomposeMText(entity, blockCtx)
    }

    _FetchFonts(dxf) {
        return super._FetchFonts({...dxf, entities: this.fontWalkEntities(dxf.entities ?? [])})
    }

    _BuildScene() {
        this.beforeBuild()
        return super._BuildScene()
    }
}

// The build half of the page's adapter to dxf-viewer (src/dxf_viewer_adapter.js is the other):
// the esbuild plugins that change what the bundles take of dxf-viewer, and the one version of
// dxf-viewer that these and the adapter are made for, checked against the installed package
// and package.json's pin whenever the page is built. An upgrade is to look at both files again.
// Nothing in node_modules is changed: every build (set-up, CI, a developer's) bundles the same
// code from the package that npm installed.
//
// - page.js never parses a drawing or reads a font itself: the parts of dxf-viewer's packages
//   that only the worker needs (its hatch patterns, opentype.js and the DXF parser) are left
//   out of it (workerOnly).
// - The worker registers the hatch patterns only for a drawing that has patterned hatches; they
//   are a file of their own, patterns.js (patternsWhenNeeded, patternsFile).
// - The DXF parser reads the file's bytes with src/dxf_scanner.js instead of splitting its text
//   into lines (parserReadsBytes).
// - The scene draws a label's text as the host sends it, without reading escapes or %% codes in
//   it again (textsAsSent).
import {readFileSync} from "node:fs"
import {createRequire} from "node:module"
import {dirname, join} from "node:path"

const VERSION = "1.0.49"

// The installed dxf-viewer's folder, once its version is checked: the build fails when it is
// another version, or when package.json pins another.
export function dxfViewerDir(here) {
    const require = createRequire(join(here, "package.json"))
    const installed = JSON.parse(readFileSync(require.resolve("dxf-viewer/package.json"), "utf8"))
    const pinned = JSON.parse(readFileSync(join(here, "package.json"), "utf8")).dependencies["dxf-viewer"]
    if (installed.version !== VERSION || pinned !== VERSION) {
        throw new Error(`the page's adapter to dxf-viewer (dxf_viewer_build.mjs, ` +
                        `src/dxf_viewer_adapter.js) is made for dxf-viewer ${VERSION}; ` +
                        `package.json pins ${pinned} and ${installed.version} is installed: ` +
                        `see whether what the adapter relies on still holds`)
    }
    return dirname(require.resolve("dxf-viewer/package.json"))
}

// page.js: the parts of dxf-viewer's packages that only the worker uses (600 KB of the 1.4 MB)
// are left out, so the browser compiles page.js sooner. The parser's logging library, which
// its reader of extended data brings in too, reads and stores its level in the page's local
// storage as page.js loads: a fifth of a second of the page's thread in a browser driven
// through its developer tools, as in the tests.
export const workerOnly = {
    name: "worker-only",
    setup(build) {
        build.onResolve({filter: /^opentype\.js$|\/patterns\/index\.js$|\/(parser\/DxfParser|ExtendedDataParser)\.js$/},
                        () => ({path: "worker-only", namespace: "worker-only"}))
        build.onLoad({filter: /.*/, namespace: "worker-only"},
                     () => ({contents: "export default {}", loader: "js"}))
    },
}

// worker.js: the hatch patterns are parsed as they are registered, which took a good part of the
// worker's start; inside worker.js they were 400 KB of its megabyte, compiled at every start.
// So DxfScene gets none, and the adapter's registerPatterns reads patterns.js, handing it the
// worker's own registry (Pattern.js) to register them with.
export function patternsWhenNeeded(dxfViewer) {
    return {
        name: "patterns-when-needed",
        setup(build) {
            build.onResolve({filter: /\/patterns\/index\.js$/}, args =>
                args.importer.endsWith("DxfScene.js") ? {path: "none", namespace: "patterns"}
                    : {path: "read", namespace: "patterns"})
            build.onLoad({filter: /^none$/, namespace: "patterns"},
                         () => ({contents: "export default {}", loader: "js"}))
            build.onLoad({filter: /^read$/, namespace: "patterns"}, () => ({
                contents: `import * as pattern from "./Pattern.js"
                           self.tvrPattern = pattern
                           importScripts("patterns.js")`,
                loader: "js",
                resolveDir: join(dxfViewer, "src"),
            }))
        },
    }
}

// patterns.js: dxf-viewer's patterns, registered with the registry of the worker that reads it.
export const patternsFile = {
    name: "workers-patterns",
    setup(build) {
        build.onResolve({filter: /\/Pattern\.js$/},
                        () => ({path: "registry", namespace: "workers-pattern"}))
        build.onLoad({filter: /.*/, namespace: "workers-pattern"},
                     () => ({contents: "module.exports = self.tvrPattern", loader: "js"}))
    },
}

// The DXF parser: DxfParser split the whole text into an array of lines for DxfArrayScanner to
// read group codes and values from. For a 10 MB drawing that made 1.5 million strings, and
// collecting them was most of the time the parse took. src/dxf_scanner.js reads the same groups
// from the text itself. So DxfParser.js passes the text, not its lines, to the scanner, which is
// dxf_scanner.js, and DxfArrayScanner.js exports its parseGroupValue, which dxf_scanner.js reads
// values with (and falls back to the original scanner for the files it does not read itself).
// Each change replaces one exact piece of text; the build fails when a piece is not found
// exactly once.
const CHANGES = {
    "DxfParser.js": ["var dxfLinesArray = dxfString.split(/\\r\\n|\\r|\\n/g)",
                     "var dxfLinesArray = dxfString"],
    "DxfArrayScanner.js": ["function parseGroupValue(code, value) {",
                           "export function parseGroupValue(code, value) {"],
}

export function parserReadsBytes(here) {
    dxfViewerDir(here)
    const scanner = join(here, "src", "dxf_scanner.js")
    return {
        name: "dxf-viewer-parser-reads-bytes",
        setup(build) {
            build.onResolve({filter: /^\.\/DxfArrayScanner\.js$/}, args =>
                args.importer.endsWith("/dxf-viewer/src/parser/DxfParser.js") ? {path: scanner}
                                                                                : undefined)
            build.onLoad({filter: /\/dxf-viewer\/src\/parser\/(DxfParser|DxfArrayScanner)\.js$/},
                         args => changed(args.path, CHANGES))
        },
    }
}

// A label's text: the host sends each drawing's texts in UTF-8 as it reads and draws them, its
// \U+XXXX escapes and %% codes already read (tvrhost's web_server.h), so that the page draws the
// host's reading of them. dxf-viewer's ParseSpecialChars would read them a second time (a %%d
// the host read from \U+0025\U+0025d, a \U+0041 from \U+005CU+0041), so the scene and its
// dimensions take a text as it is instead.
const TEXT_CHANGES = {
    "DxfScene.js": ['import {TextRenderer, ParseSpecialChars, HAlign, VAlign} from "./TextRenderer.js"',
                    'import {TextRenderer, HAlign, VAlign} from "./TextRenderer.js"\n' +
                    "const ParseSpecialChars = text => text"],
    "LinearDimension.js": ['import {ParseSpecialChars} from "./TextRenderer.js"',
                           "const ParseSpecialChars = text => text"],
}

export const textsAsSent = {
    name: "dxf-viewer-texts-as-sent",
    setup(build) {
        build.onLoad({filter: /\/dxf-viewer\/src\/(DxfScene|LinearDimension)\.js$/},
                     args => changed(args.path, TEXT_CHANGES))
    },
}

// The module at `path` with the change `changes` names for its file, for esbuild's onLoad.
function changed(path, changes) {
    const name = path.split("/").pop()
    const [from, to] = changes[name]
    const text = readFileSync(path, "utf8")
    if (text.split(from).length !== 2) {
        throw new Error(`dxf-viewer's ${name} does not have, once, the text ` +
                        `dxf_viewer_build.mjs changes: ${from}`)
    }
    return {contents: text.replace(from, to), loader: "js", resolveDir: dirname(path)}
}

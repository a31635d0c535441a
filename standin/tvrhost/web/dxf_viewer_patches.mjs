// The changes build.mjs makes to dxf-viewer 1.0.49 as it bundles it, as an esbuild plugin, so
// that every build (set-up, CI, a developer's) bundles the same code from the package that npm
// installed, and nothing in node_modules is changed.
//
// Only the DXF parser's reading of the file changes: DxfParser split the whole text into an array
// of lines for DxfArrayScanner to read group codes and values from. For a 10 MB drawing that
// made 1.5 million strings, and collecting them was most of the time the parse took.
// src/dxf_scanner.js reads the same groups from the text itself. So:
// - DxfParser.js passes the text, not its lines, to the scanner, which is dxf_scanner.js;
// - DxfArrayScanner.js exports its parseGroupValue, which dxf_scanner.js reads values with
//   (and falls back to the original scanner for the files it does not read itself).
//
// Each change replaces one exact piece of text. The plugin fails the build when the installed
// dxf-viewer is another version or a piece is not found exactly once: an upgrade is to look at
// these changes again (the parser may have changed, or may need them no more).
import {readFileSync} from "node:fs"
import {createRequire} from "node:module"
import {dirname, join} from "node:path"

const VERSION = "1.0.49"
const CHANGES = {
    "DxfParser.js": ["var dxfLinesArray = dxfString.split(/\\r\\n|\\r|\\n/g)",
                     "var dxfLinesArray = dxfString"],
    "DxfArrayScanner.js": ["function parseGroupValue(code, value) {",
                           "export function parseGroupValue(code, value) {"],
}

export function dxfViewerPatches(here) {
    const require = createRequire(join(here, "package.json"))
    const installed = JSON.parse(readFileSync(require.resolve("dxf-viewer/package.json"), "utf8"))
    if (installed.version !== VERSION) {
        throw new Error(`dxf_viewer_patches.mjs is made for dxf-viewer ${VERSION}, ` +
                        `not ${installed.version}: see whether its changes still apply`)
    }
    const scanner = join(here, "src", "dxf_scanner.js")
    return {
        name: "dxf-viewer-patches",
        setup(build) {
            build.onResolve({filter: /^\.\/DxfArrayScanner\.js$/}, args =>
                args.importer.endsWith("/dxf-viewer/src/parser/DxfParser.js") ? {path: scanner}
                                                                                : undefined)
            build.onLoad({filter: /\/dxf-viewer\/src\/parser\/(DxfParser|DxfArrayScanner)\.js$/},
                         args => {
                const name = args.path.split("/").pop()
                const [from, to] = CHANGES[name]
                const text = readFileSync(args.path, "utf8")
                if (text.split(from).length !== 2) {
                    throw new Error(`dxf-viewer's ${name} does not have, once, the text ` +
                                    `dxf_viewer_patches.mjs changes: ${from}`)
                }
                return {contents: text.replace(from, to), loader: "js", resolveDir: dirname(args.path)}
            })
        },
    }
}

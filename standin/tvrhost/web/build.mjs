// Bundles the page into one folder that tvrhost --serve hands out: index.html, page.css,
// boot.js, page.js (dxf-viewer and three.js included), opening.js and worker.js (dxf-viewer's
// web worker), so nothing is fetched from elsewhere at run time. The fonts beside them are made
// by subset_fonts.py. dxf_viewer_patches.mjs changes how dxf-viewer's parser reads a file.
//
//     node build.mjs OUTDIR
import {build} from "esbuild"
import {copyFileSync, mkdirSync} from "node:fs"
import {dirname, join} from "node:path"
import {fileURLToPath} from "node:url"
import {dxfViewerPatches} from "./dxf_viewer_patches.mjs"

const here = dirname(fileURLToPath(import.meta.url))
const [outdir] = process.argv.slice(2)
if (!outdir) {
    console.error("usage: node build.mjs OUTDIR")
    process.exit(2)
}
mkdirSync(outdir, {recursive: true})
// page.js never parses a drawing or reads a font itself: every load goes through worker.js.
// So the parts of dxf-viewer's packages that only that work needs (its hatch patterns,
// opentype.js and the DXF parser, 600 KB of the 1.4 MB) are left out of page.js, which the
// browser then compiles sooner. (The parser's logging library also stores its level in the
// page's local storage as it loads, which developer tools, as in the tests, record at length.)
const workerOnly = {
    name: "worker-only",
    setup(build) {
        build.onResolve({filter: /^opentype\.js$|\/patterns\/index\.js$|\/parser\/DxfParser\.js$/},
                        () => ({path: "worker-only", namespace: "worker-only"}))
        build.onLoad({filter: /.*/, namespace: "worker-only"},
                     () => ({contents: "export default {}", loader: "js"}))
    },
}
// worker.js registers the hatch patterns itself, and only for a drawing that has hatches: the
// patterns are parsed as they are registered, which took a good part of the worker's start.
const patternsWhenNeeded = {
    name: "patterns-when-needed",
    setup(build) {
        build.onResolve({filter: /\/patterns\/index\.js$/}, args =>
            args.importer.endsWith("DxfScene.js") ? {path: "patterns", namespace: "worker-only"}
                                                  : undefined)
        build.onLoad({filter: /.*/, namespace: "worker-only"},
                     () => ({contents: "export default {}", loader: "js"}))
    },
}
const bundle = (entry, out, format, plugins = []) => build({
    entryPoints: [join(here, "src", entry)],
    bundle: true,
    format,
    minify: true,
    target: "es2020",
    outfile: join(outdir, out),
    logLevel: "warning",
    plugins,
})
await Promise.all([bundle("main.js", "page.js", "esm", [workerOnly]),
                   bundle("opening.js", "opening.js", "iife"),
                   bundle("worker.js", "worker.js", "iife",
                          [patternsWhenNeeded, dxfViewerPatches(here)])])
for (const file of ["index.html", "boot.js"]) {
    copyFileSync(join(here, "src", file), join(outdir, file))
}
copyFileSync(join(here, "src", "page.css"), join(outdir, "page.css"))

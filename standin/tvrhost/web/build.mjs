// Bundles the page into one folder that tvrhost --serve hands out: index.html, page.css,
// boot.js, page.js (dxf-viewer and three.js included), opening.js and worker.js (dxf-viewer's
// web worker) and patterns.js (the hatch patterns, which the worker reads for a drawing that
// needs them), so nothing is fetched from elsewhere at run time. The fonts beside them are made
// by subset_fonts.py. dxf_viewer_patches.mjs changes how dxf-viewer's parser reads a file.
//
//     node build.mjs OUTDIR
import {build} from "esbuild"
import {copyFileSync, mkdirSync} from "node:fs"
import {createRequire} from "node:module"
import {dirname, join, resolve} from "node:path"
import {fileURLToPath} from "node:url"
import {dxfViewerPatches} from "./dxf_viewer_patches.mjs"

const here = dirname(fileURLToPath(import.meta.url))
const require = createRequire(join(here, "package.json"))
const dxfViewerSrc = join(dirname(require.resolve("dxf-viewer/package.json")), "src")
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
// worker.js registers the hatch patterns itself, and only for a drawing that has patterned
// hatches: the patterns are parsed as they are registered, which took a good part of the
// worker's start. They are a file of their own, patterns.js, which the worker reads only then:
// inside worker.js they were 400 KB of its megabyte, compiled at every start. The worker hands
// patterns.js its own registry (Pattern.js) to register them with.
const patternsWhenNeeded = {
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
            resolveDir: dxfViewerSrc,
        }))
    },
}
// patterns.js: dxf-viewer's patterns, registered with the registry of the worker that reads it.
const workersPatterns = {
    name: "workers-patterns",
    setup(build) {
        build.onResolve({filter: /\/Pattern\.js$/},
                        () => ({path: "registry", namespace: "workers-pattern"}))
        build.onLoad({filter: /.*/, namespace: "workers-pattern"},
                     () => ({contents: "module.exports = self.tvrPattern", loader: "js"}))
    },
}
// three.js as its modules rather than its prebuilt bundle, which esbuild cannot take apart: the
// worker uses a few of its classes (vectors, matrices, shapes), and the bundle made it take
// 250 KB of the rest, shaders and all. The page gets what its renderer uses, once (dxf-viewer
// also imports some modules directly, which then came twice).
const threeModules = {
    name: "three-modules",
    setup(build) {
        build.onResolve({filter: /^three$/}, () =>
            ({path: require.resolve("three/src/Three.js")}))
    },
}
const bundle = (entry, out, format, plugins = []) => build({
    entryPoints: [resolve(here, "src", entry)],
    bundle: true,
    format,
    minify: true,
    target: "es2020",
    outfile: join(outdir, out),
    logLevel: "warning",
    plugins,
})
await Promise.all([bundle("main.js", "page.js", "esm", [workerOnly, threeModules]),
                   bundle("opening.js", "opening.js", "iife"),
                   bundle("worker.js", "worker.js", "iife",
                          [patternsWhenNeeded, threeModules, dxfViewerPatches(here)]),
                   bundle(join(dxfViewerSrc, "patterns", "index.js"), "patterns.js", "iife",
                          [workersPatterns])])
for (const file of ["index.html", "boot.js"]) {
    copyFileSync(join(here, "src", file), join(outdir, file))
}
copyFileSync(join(here, "src", "page.css"), join(outdir, "page.css"))

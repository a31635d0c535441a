// Bundles the page into one folder that tvrhost --serve hands out: index.html, page.css,
// boot.js, page.js (dxf-viewer and three.js included), opening.js and worker.js (dxf-viewer's
// web worker) and patterns.js (the hatch patterns, which the worker reads for a drawing that
// needs them), so nothing is fetched from elsewhere at run time. The fonts beside them are made
// by subset_fonts.py. dxf_viewer_build.mjs holds what the bundles change of dxf-viewer, and
// fails the build when the installed dxf-viewer is not the version the page is made for.
//
//     node build.mjs OUTDIR
import {build} from "esbuild"
import {copyFileSync, mkdirSync} from "node:fs"
import {createRequire} from "node:module"
import {dirname, join, resolve} from "node:path"
import {fileURLToPath} from "node:url"
import {dxfViewerDir, parserReadsBytes, patternsFile, patternsWhenNeeded, textsAsSent,
    workerOnly} from "./dxf_viewer_build.mjs"

const here = dirname(fileURLToPath(import.meta.url))
const require = createRequire(join(here, "package.json"))
const dxfViewer = dxfViewerDir(here)
const [outdir] = process.argv.slice(2)
if (!outdir) {
    console.error("usage: node build.mjs OUTDIR")
    process.exit(2)
}
mkdirSync(outdir, {recursive: true})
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
// Each bundle names the packages it is made of and keeps any licence comment of theirs.
const licences = "/*! tvrhost's page, with dxf-viewer (MPL-2.0), three.js (MIT), opentype.js and " +
    "its tiny-inflate (MIT), earcut (ISC) and loglevel (MIT): their licences are in Tovrandi's " +
    "THIRD-PARTY-NOTICES.txt (/usr/share/doc/tovrandi/copyright where installed from the .deb) */"
const bundle = (entry, out, format, plugins = []) => build({
    entryPoints: [resolve(here, "src", entry)],
    bundle: true,
    format,
    minify: true,
    target: "es2020",
    outfile: join(outdir, out),
    logLevel: "warning",
    plugins,
    banner: {js: licences},
    legalComments: "eof",
})
await Promise.all([bundle("main.js", "page.js", "esm", [workerOnly, threeModules]),
                   bundle("opening.js", "opening.js", "iife"),
                   bundle("worker.js", "worker.js", "iife",
                          [patternsWhenNeeded(dxfViewer), threeModules, parserReadsBytes(here),
                           textsAsSent]),
                   bundle(join(dxfViewer, "src", "patterns", "index.js"), "patterns.js", "iife",
                          [patternsFile])])
for (const file of ["index.html", "boot.js"]) {
    copyFileSync(join(here, "src", file), join(outdir, file))
}
copyFileSync(join(here, "src", "page.css"), join(outdir, "page.css"))

// Bundles the page into one folder that tvrhost --serve hands out: index.html, page.css,
// page.js (dxf-viewer and three.js included) and worker.js (dxf-viewer's web worker), so nothing
// is fetched from elsewhere at run time. The fonts beside them are made by subset_fonts.py.
//
//     node build.mjs OUTDIR
import {build} from "esbuild"
import {copyFileSync, mkdirSync} from "node:fs"
import {dirname, join} from "node:path"
import {fileURLToPath} from "node:url"

const here = dirname(fileURLToPath(import.meta.url))
const [outdir] = process.argv.slice(2)
if (!outdir) {
    console.error("usage: node build.mjs OUTDIR")
    process.exit(2)
}
mkdirSync(outdir, {recursive: true})
const bundle = (entry, out, format) => build({
    entryPoints: [join(here, "src", entry)],
    bundle: true,
    format,
    minify: true,
    target: "es2020",
    outfile: join(outdir, out),
    logLevel: "warning",
})
await Promise.all([bundle("main.js", "page.js", "esm"), bundle("worker.js", "worker.js", "iife")])
copyFileSync(join(here, "src", "index.html"), join(outdir, "index.html"))
copyFileSync(join(here, "src", "page.css"), join(outdir, "page.css"))

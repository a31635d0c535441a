// Bundles the page into one folder that tvrhost --serve hands out: index.html, page.css,
// page.js (dxf-viewer and three.js included) and two fonts, so nothing is fetched from
// elsewhere at run time.
//
//     node build.mjs OUTDIR
//
// The fonts come from Debian's packages: DejaVu Sans (fonts-dejavu-core) for Latin, and Droid
// Sans Fallback (fonts-droid-fallback), which has CJK but no Latin letters, for Chinese. Both are
// single-face TrueType files: dxf-viewer reads fonts with opentype.js, which cannot read .ttc
// collections such as those of fonts-noto-cjk or fonts-wqy-microhei.
import {build} from "esbuild"
import {copyFileSync, mkdirSync} from "node:fs"
import {dirname, join} from "node:path"
import {fileURLToPath} from "node:url"

const here = dirname(fileURLToPath(import.meta.url))
const fonts = {
    "latin.ttf": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "cjk.ttf": "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
}
const [outdir] = process.argv.slice(2)
if (!outdir) {
    console.error("usage: node build.mjs OUTDIR")
    process.exit(2)
}
mkdirSync(outdir, {recursive: true})
await build({
    entryPoints: [join(here, "src", "main.js")],
    bundle: true,
    format: "esm",
    minify: true,
    target: "es2020",
    outfile: join(outdir, "page.js"),
    logLevel: "warning",
})
copyFileSync(join(here, "src", "index.html"), join(outdir, "index.html"))
copyFileSync(join(here, "src", "page.css"), join(outdir, "page.css"))
for (const [name, path] of Object.entries(fonts)) copyFileSync(path, join(outdir, name))

// What the node tests of the page share: their environment, and modules of the page and of
// dxf-viewer bundled by the page's esbuild and imported, as the page's build bundles them.
import {createRequire} from "node:module"
import {join} from "node:path"

// The environment variable `name`, which the test cannot do without.
export function env(name) {
    const value = process.env[name]
    if (!value) throw new Error(`${name} is not set`)
    return value
}

// The script whose source is `contents` (its imports resolved from TVR_PAGE_DIR, the page's npm
// folder), bundled by esbuild in `format` ("esm", or "iife" for a page) with its `plugins`.
export async function bundledText(contents, {format = "esm", plugins = []} = {}) {
    const pageDir = env("TVR_PAGE_DIR")
    const {build} = createRequire(join(pageDir, "package.json"))("esbuild")
    const out = await build({
        stdin: {contents, resolveDir: pageDir},
        bundle: true, format, write: false, logLevel: "silent", plugins,
    })
    return out.outputFiles[0].text
}

// That module, bundled with the esbuild `plugins` and imported.
export async function bundled(contents, plugins = []) {
    const code = Buffer.from(await bundledText(contents, {plugins})).toString("base64")
    return import("data:text/javascript;base64," + code)
}

// The last keeps Chromium from making its own omnibox pages (browser UI, made for every window
// even when headless), which took more CPU time than the page while it opened; Chromium 156
// makes them unless all three features are off.
const CHROMIUM_FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-features=PreloadTopChromeWebUI,WebUIOmniboxPopup,WebUIOmniboxAimPopup"]

// Debian's chromium (or $CHROMIUM), headless, with its profile in the folder `profile`.
export function launchChromium(profile) {
    const {chromium} = createRequire(join(env("TVR_PAGE_DIR"), "package.json"))("playwright-core")
    return chromium.launchPersistentContext(profile, {
        executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
        headless: true,
        args: CHROMIUM_FLAGS,
    })
}

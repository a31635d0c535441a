// The page's worker parses drawings with dxf-viewer's parser as dxf_viewer_build.mjs changes it
// (reading group codes and values from the text itself, src/dxf_scanner.js). Here the changed
// parser and the original read the same files, line ends, odd group codes and broken files
// alike, and give the same drawing or the same error.
//
// Environment: TVR_PAGE_DIR (the page's npm folder), TVR_DRAWINGS (tests/data/drawings),
// TVR_SAMPLE (examples/road_plan.dxf).
import assert from "node:assert/strict"
import {readdirSync, readFileSync} from "node:fs"
import {join} from "node:path"
import {test} from "node:test"
import {pathToFileURL} from "node:url"
import {bundled, env} from "./page_test_support.mjs"

const pageDir = env("TVR_PAGE_DIR")
const {parserReadsBytes} = await import(pathToFileURL(join(pageDir, "dxf_viewer_build.mjs")))

// dxf-viewer's DxfParser, bundled with the given esbuild plugins.
async function parser(plugins) {
    return (await bundled('export {default} from "dxf-viewer/src/parser/DxfParser.js"', plugins))
        .default
}

const parse = (Parser, text) => {
    try {
        return new Parser().parseSync(text)
    } catch (e) {
        return {error: e.message}
    }
}

test("the changed parser reads every file as dxf-viewer's own does", async () => {
    const [Original, Changed] = await Promise.all([parser([]), parser([parserReadsBytes(pageDir)])])
    assert.notEqual(Original, Changed)
    const sample = readFileSync(env("TVR_SAMPLE"), "utf8")
    const cases = [
        ["the sample", sample],
        ["CR LF line ends", sample.replaceAll("\n", "\r\n")],
        ["CR line ends", sample.replaceAll("\n", "\r")],
        ["cut short", sample.slice(0, 5000)],
        ["cut after a group code", sample.slice(0, sample.indexOf("ENTITIES") + 12)],
        ["no line end after EOF", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF"],
        ["nothing after a last group code", "  0\nSECTION\n  2\nENTITIES\n  0"],
        ["empty", ""],
        ["a group code that is no number", "  0\nSECTION\n  2\nENTITIES\nabc\nx\n  0\nEOF\n"],
        ["group codes as parseInt reads them",
         "0x0\nSECTION\n  2 \nENTITIES\n\t0\nLINE\n+8\n0\n 10\n1\n-0\nENDSEC\n00\nEOF\n"],
        ["a huge group code", "  0\nSECTION\n  2\nENTITIES\n99999999999\nx\n  0\nENDSEC\n  0\nEOF\n"],
        ["groups after EOF", "  0\nEOF\n  0\nSECTION\n"],
        ["numbers as parseFloat and parseInt read them", "  0\nSECTION\n  2\nENTITIES\n" +
         ["1.5", "-0.0", " 12.25 ", "7.", ".5", "-.5", "1e3", "+3", "0x10", "1.5x", "", " ",
          "-", ".", "0.1234567890123456789", "123456789012345678", "007", "  -12\t", "1,5",
          "99999999999999.9", "Infinity", "4.2\r"].map((value, i) =>
             `  0\nPOINT\n 10\n${value}\n 20\n${i}\n 62\n${value}\n1071\n${value}\n`).join("") +
         "  0\nENDSEC\n  0\nEOF\n"],
        ["text that is not ASCII, short and long, again and again", "  0\nSECTION\n  2\n" +
         "ENTITIES\n" + ["K1+200", "桩号 K1+200", "Ä", "x".repeat(40), "K1+200", "ü".repeat(40)]
             .map(value => `  0\nTEXT\n  8\n${value}\n  1\n${value}\n`).join("") +
         "  0\nENDSEC\n  0\nEOF\n"],
        ...readdirSync(env("TVR_DRAWINGS")).filter(name => name.endsWith(".dxf")).map(name =>
            [name, readFileSync(join(env("TVR_DRAWINGS"), name), "utf8")]),
    ]
    for (const [name, text] of cases) {
        assert.deepEqual(parse(Changed, text), parse(Original, text), name)
    }
})

// The page's worker hands the parser the file's bytes, which the original took as the text
// TextDecoder made of them.
test("the changed parser reads a file's bytes as the original reads their text", async () => {
    const [Original, Changed] = await Promise.all([parser([]), parser([parserReadsBytes(pageDir)])])
    const sample = new TextEncoder().encode(readFileSync(env("TVR_SAMPLE"), "utf8"))
    const text = (...parts) => new Uint8Array(parts.flatMap(part =>
        [...(typeof part === "string" ? new TextEncoder().encode(part) : part)]))
    const cases = [
        ["the sample", sample],
        ["a byte order mark", text([0xEF, 0xBB, 0xBF], sample)],
        ["a text that starts with U+FEFF", text([0xEF, 0xBB, 0xBF], "  0\nSECTION\n  2\nENTITIES\n" +
                                           "  0\nTEXT\n  1\n", [0xEF, 0xBB, 0xBF], "K1+200\n  1\n",
                                           [0xEF, 0xBB, 0xBF], "x".repeat(40) +
                                           "\n  0\nENDSEC\n  0\nEOF\n")],
        ["bytes that are not UTF-8", text("  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  1\n",
                                          [0x4B, 0xFF, 0xE6, 0xA1], "\n  8\n", [0xC3],
                                          "\r\n  0\nENDSEC\n  0\nEOF\n")],
        ["CR line ends", text(readFileSync(env("TVR_SAMPLE"), "utf8").replaceAll("\n", "\r"))],
    ]
    for (const [name, bytes] of cases) {
        const original = parse(Original, new TextDecoder().decode(bytes))
        let changed
        try {
            changed = new Changed()._parse(bytes)
        } catch (e) {
            changed = {error: e.message}
        }
        assert.deepEqual(changed, original, name)
    }
})

// The page's worker builds a drawing's scene with SmallTextScene (src/small_text_scene.js):
// - it draws a label far too small to read as lines through its rows of text, and reckons those
//   rows from the label's insertion point, height, alignment and character advances instead of
//   laying its text out. Here the reckoned rows of labels of every alignment, rotation and MTEXT
//   attachment lie where dxf-viewer's layout puts the rows;
// - it walks only the labels that bring new characters to find the fonts the drawing needs.
//   Here it fetches the same fonts as dxf-viewer's own walk over every label.
//
// Environment: TVR_PAGE_DIR (the page's npm folder), TVR_FONTS (the built page's folder, with
// its fonts).
import assert from "node:assert/strict"
import {readFileSync} from "node:fs"
import {join} from "node:path"
import {test} from "node:test"
import {pathToFileURL} from "node:url"
import {bundled, env} from "./page_test_support.mjs"

// As the worker's bundle has dxf-viewer: drawing a label's text as the host sends it.
const {textsAsSent} =
    await import(pathToFileURL(join(env("TVR_PAGE_DIR"), "dxf_viewer_build.mjs")).href)
const {SmallTextScene, DxfScene, DxfParser, opentype} = await bundled(
    `export {SmallTextScene} from "./src/small_text_scene.js"
     export {DxfScene} from "dxf-viewer/src/DxfScene.js"
     export {default as DxfParser} from "dxf-viewer/src/parser/DxfParser.js"
     export {default as opentype} from "opentype.js"`, [textsAsSent])

const groups = pairs => pairs.map(([code, value]) => `${code}\n${value}\n`).join("")
const text = ({x, y, height, rotation = 0, hAlign = 0, vAlign = 0, end, scale, contents}) =>
    groups([[0, "TEXT"], [8, "0"], [10, x], [20, y], [40, height], [1, contents], [50, rotation],
        ...(scale ? [[41, scale]] : []), [72, hAlign],
        ...(end ? [[11, end.x], [21, end.y]] : []), [73, vAlign]])
const mtext = ({x, y, height, attachment, rotation = 0, width = 0, contents}) =>
    groups([[0, "MTEXT"], [8, "0"], [10, x], [20, y], [40, height], [41, width],
        [71, attachment], [1, contents], [50, rotation]])

const labels = []
for (let hAlign = 0; hAlign <= 5; hAlign++) {
    for (const vAlign of hAlign === 3 || hAlign === 5 ? [0] : [0, 1, 2, 3]) {
        for (const rotation of [0, 37, 200]) {
            const end = hAlign === 3 || hAlign === 5
                ? {x: 100 + 40 * Math.cos(rotation * Math.PI / 180),
                   y: 50 + 40 * Math.sin(rotation * Math.PI / 180)}
                : {x: 100, y: 50}
            labels.push(text({x: 100, y: 50, height: 2.5, rotation, hAlign, vAlign, end,
                              contents: "K12+345.67"}))
        }
    }
}
labels.push(text({x: -20, y: 7, height: 4, rotation: 90, scale: 0.6, contents: "K0+020.00"}))
for (let attachment = 1; attachment <= 9; attachment++) {
    for (const rotation of [0, 120]) {
        labels.push(mtext({x: 300, y: -40, height: 3, attachment, rotation,
                           contents: "{\\fSimSun|b0|i0|c134|p2;桩号 K1+200}\\P{\\C1;K1+250.00}"}))
    }
}
labels.push(mtext({x: 10, y: 10, height: 2, attachment: 1, width: 30,
                   contents: "the rows of a label that wraps at its width, as a paragraph does"}))
const drawingOf = entities => groups([[0, "SECTION"], [2, "ENTITIES"]]) + entities.join("") +
                             groups([[0, "ENDSEC"], [0, "EOF"]])
const drawing = drawingOf(labels)

// Compares the two while the scene is built, when its text renderer and fonts are at hand.
class Compared extends SmallTextScene {
    _BuildScene() {
        this.compared = this.deferred.map(entity =>
            ({entity, reckoned: this._ReckonedRows(entity), laidOut: this._Rows(entity)}))
        return super._BuildScene()
    }
}

const bounds = points => {
    const xs = points.filter((_, i) => i % 2 === 0), ys = points.filter((_, i) => i % 2 === 1)
    return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)]
}

const font = name => async () => opentype.parse(readFileSync(join(env("TVR_FONTS"), name)).buffer)

test("reckoned rows lie where the laid out rows of the label are", async () => {
    const scene = new Compared({}, {width: 1200, height: 800, shown: null})
    await scene.Build(new DxfParser().parseSync(drawing), [font("latin.ttf"), font("cjk.ttf")])
    assert.equal(scene.compared.length, labels.length)
    for (const {entity, reckoned, laidOut} of scene.compared) {
        const name = `${entity.type} ${entity.text} halign ${entity.halign} valign ` +
                     `${entity.valign} attachment ${entity.attachmentPoint} ` +
                     `rotation ${entity.rotation}`
        assert.ok(reckoned && laidOut, name)
        assert.ok(Math.abs(reckoned.height - laidOut.height) < 0.05 * laidOut.height,
                  `${name}: height ${reckoned.height} against ${laidOut.height}`)
        assert.equal(reckoned.layer, laidOut.layer, name)
        // Within a height of each other, edge by edge: a label mistaken for centred instead of
        // right-aligned, or for top instead of bottom attached, is off by several.
        const [a, b] = [bounds(reckoned.points), bounds(laidOut.points)]
        a.forEach((edge, i) => assert.ok(Math.abs(edge - b[i]) < laidOut.height,
                                         `${name}: ${a} against ${b}`))
        // The first row runs the same way.
        const way = p => Math.atan2(p[3] - p[1], p[2] - p[0])
        const turn = Math.abs(way(reckoned.points) - way(laidOut.points)) % (2 * Math.PI)
        assert.ok(Math.min(turn, 2 * Math.PI - turn) < 0.01, `${name}: turned by ${turn}`)
    }
})

test("the fonts fetched are those dxf-viewer's walk over every label fetches", async () => {
    const fonts = ["latin.ttf", "cjk.ttf", "latin-more.ttf"]
    const at = {x: 0, y: 0, height: 2.5}
    const hidden = groups([[0, "TEXT"], [8, "0"], [60, 1], [10, 0], [20, 0], [40, 2.5],
                           [1, "\u03A9 hidden"]])
    const cases = [
        ["one font", ["K1+200", "K1+250", "K+2"].map(contents => text({...at, contents}))],
        ["a second font for the last label",
         [...["K1+200", "K1+250"].map(contents => text({...at, contents})),
          mtext({...at, attachment: 1, contents: "{\\fSimSun|b0;桩号 K1+300}"})]],
        ["a character no font has, then more labels",
         ["K1", "K1 \u{1D11E}", "桩号", "K2"].map(contents => text({...at, contents}))],
        ["a hidden label's characters are not walked", [hidden, text({...at, contents: "\u03A9"})]],
        ["format codes are no characters, an unknown code is text",
         [mtext({...at, attachment: 1, contents: "{\\fSimSun|b0;K1}\\PK2"}),
          text({...at, contents: "SimSun K3"}),
          mtext({...at, attachment: 1, contents: "K1\\c桩;"})]],
        ["escapes and codes are text, as the host sent it",
         ["U+689 \\", "\\U+6869", "%%d"].map(contents => text({...at, contents}))],
        ["no character at all", [text({...at, contents: ""}), text({...at, contents: ""})]],
    ]
    for (const [name, entities] of cases) {
        const walked = async Scene => {
            const fetched = []
            const scene = new Scene({}, {width: 1200, height: 800, shown: null})
            await scene.Build(new DxfParser().parseSync(drawingOf(entities)),
                              fonts.map(name => () => fetched.push(name) && font(name)()))
            return {fetched, missing: scene.hasMissingChars}
        }
        assert.deepEqual(await walked(SmallTextScene), await walked(DxfScene), name)
    }
})

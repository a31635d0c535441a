// A drawing's scene as dxf-viewer's DxfScene builds it, except for the labels (TEXT and MTEXT of
// the drawing itself, not of blocks) that the view it is first shown in leaves out or shows
// smaller than MIN_TEXT_PIXELS: those are drawn as a line through each of their rows of text,
// which looks the same at that size, and their glyphs are made later, when the view shows them
// larger (small_labels.js asks for them). A glyph is tens of triangles, a row one line: in a
// large drawing seen whole, the glyphs were nearly all of the scene and of the time spent making
// and drawing it.
//
// The rows come from dxf-viewer's own text layout (alignment, MTEXT wrapping and stacking), run
// with stand-in glyph shapes that give each glyph's advance and bounds but no triangles. A label
// far below MIN_TEXT_PIXELS (a large drawing seen whole has tens of thousands, a fifth of a pixel
// high or less) is a dot or a short stroke whatever its layout: its rows are reckoned from its
// insertion point, height, alignment and the advances of its characters instead, for a fraction
// of the work.
//
// It builds on dxf-viewer's scene through the steps dxf_viewer_adapter.js names, and reads each
// label's texts as dxf-viewer's font walk does.
import {Vector2} from "three"
import {MTextFormatParser, SceneSteps} from "./dxf_viewer_adapter.js"
import {MIN_TEXT_PIXELS} from "./text_size.js"

// A glyph as the text layout needs it, without its triangles. Its "vertices", placed as the
// layout places the glyph, are: the ends of a line through the middle of the glyph's capital
// height ([0], [1]), a point one height above the first ([2]), and the corners of the glyph's
// bounds ([3] to [6]), which the drawing's extents take in as the glyph's triangles would.
class RowShape {
    constructor(font, advance, bounds, inked) {
        this.font = font
        this.advance = advance
        this.bounds = bounds
        this.vertices = inked ? [null] : []
        this.indices = []
    }

    GetVertices(position, size) {
        const {xMin, xMax, yMin, yMax} = this.bounds
        const at = (x, y) => new Vector2(position.x + x * size, position.y + y * size)
        return [at(xMin, 0.5), at(xMax, 0.5), at(xMin, 1.5),
                at(xMin, yMin), at(xMax, yMin), at(xMax, yMax), at(xMin, yMax)]
    }
}

// How far below MIN_TEXT_PIXELS a label is for its rows to be reckoned, not laid out.
const FAR_BELOW = 8
// Written with a backslash in MTEXT: codes that draw nothing, and codes up to a semicolon that
// draw nothing (a stack, \S, draws its parts, which are counted as characters here).
const MTEXT_SWITCHES = "LlOoKkPX~", MTEXT_SETTINGS = "fFpQHWACT"
// In MTEXT: a character written with a backslash, and the format codes, which draw nothing.
const MTEXT_ESCAPED = /\\[\\{}~]/g
const MTEXT_CODE = /\\[ACcFfHhQTWpS][^;]*;|\\[A-Za-z]|[{}]/g

export class SmallTextScene extends SceneSteps {
    // `view`: the canvas, {width, height} in pixels, and the part of the drawing it will show,
    // `shown` = {x, y, width} (the middle and the width, drawing coordinates), or null for the
    // whole drawing as the viewer fits it.
    constructor(options, view) {
        super(options)
        this.view = view
        this.deferred = []
        this.rowShapes = new Map()
        // The labels drawn as rows, once built: {entities, rows} (see _SmallLabels).
        this.small = null
    }

    // dxf-viewer fetches the fonts a drawing needs by walking the characters of each of its texts
    // (one await each, and a look into every font read so far for each character), in the order
    // of the drawing. A label of the drawing none of whose characters is new to the walk needs
    // no font the walk has not fetched by then (and cannot be the first to lack one), so the walk
    // leaves it out: in a large drawing nearly every label.
    fontWalkEntities(entities) {
        // The characters walked so far (UTF-16 units; one of a pair is never taken as walked).
        const walked = new Uint8Array(0x10000)
        const walk = text => {
            for (let i = 0; i < text.length; i++) {
                const unit = text.charCodeAt(i)
                if (unit < 0xD800 || unit > 0xDFFF) walked[unit] = 1
            }
        }
        const allWalked = text => {
            for (let i = 0; i < text.length; i++) {
                const unit = text.charCodeAt(i)
                // The walk passes over control characters.
                if (unit >= 0x20 && !walked[unit]) return false
            }
            return true
        }
        let first = true
        const needed = entity => {
            if (!this.isShown(entity)) return false
            if (entity.type !== "TEXT" && entity.type !== "MTEXT") return true
            const characters = this._WalkedCharacters(entity)
            if (!first && characters !== null && allWalked(characters)) return false
            first = false
            for (const text of this._WalkedTexts(entity)) walk(text)
            return true
        }
        return entities.filter(needed)
    }

    // The texts whose characters dxf-viewer's font walk looks up for the label.
    _WalkedTexts(entity) {
        if (entity.type === "TEXT") return [entity.text]
        const parser = new MTextFormatParser()
        parser.Parse(entity.text)
        return [...parser.GetText()]
    }

    // The characters the walk looks up for the label, or some more, told without reading its
    // text as the walk does (MTEXT: its contents without braces and format codes); null when
    // they cannot be.
    _WalkedCharacters(entity) {
        const text = entity.text
        if (typeof text !== "string") return null
        if (entity.type === "TEXT") return text
        let characters = ""
        for (let i = 0; i < text.length; i++) {
            const c = text[i]
            if (c === "{" || c === "}") continue
            if (c !== "\\" || i + 1 === text.length) {
                characters += c
                continue
            }
            const code = text[++i]
            if (MTEXT_SWITCHES.includes(code)) continue
            if (MTEXT_SETTINGS.includes(code)) {
                const end = text.indexOf(";", i)
                if (end < 0) return characters + text.slice(i)
                i = end
                continue
            }
            characters += code === "\\" || code === "{" || code === "}" ? code : c + code
        }
        return characters
    }

    deferLabel(entity) {
        this.deferred.push(entity)
        return true
    }

    beforeBuild() {
        // Every label's rows are reckoned first, for how large the view will show it. Those not
        // far below MIN_TEXT_PIXELS there are laid out: the drawing's extents, and so the view,
        // take in their glyphs' bounds exactly.
        const reckoned = this.deferred.map(entity => this._ReckonedRows(entity))
        const first = this._View(this._BoundsWith(reckoned))
        const laidOut = reckoned.map((label, i) =>
            label && label.height * first.pixelsPerUnit < MIN_TEXT_PIXELS / FAR_BELOW
                ? label : this._Rows(this.deferred[i]))
        laidOut.forEach((label, i) => {
            if (label && label === reckoned[i]) {
                for (const corner of label.corners) this.takeIntoBounds(corner)
            }
        })
        const {pixelsPerUnit, minX, maxX, minY, maxY} = this._View(this.drawingBounds())
        const small = []
        this.deferred.forEach((entity, i) => {
            const label = laidOut[i]
            if (!label) return
            const shown = label.maxX >= minX && label.minX <= maxX &&
                          label.maxY >= minY && label.minY <= maxY
            if (shown && label.height * pixelsPerUnit >= MIN_TEXT_PIXELS) {
                for (const part of this.labelParts(entity)) this.addPart(part)
            } else {
                small.push({entity, ...label})
            }
        })
        this.small = this._SmallLabels(small)
    }

    // The drawing's bounds so far with the labels' (`labels` as _ReckonedRows gives them).
    _BoundsWith(labels) {
        let bounds = this.drawingBounds() && {...this.drawingBounds()}
        for (const label of labels) {
            if (!label) continue
            const [low, high] = label.corners
            bounds ??= {minX: low.x, maxX: high.x, minY: low.y, maxY: high.y}
            bounds.minX = Math.min(bounds.minX, low.x)
            bounds.minY = Math.min(bounds.minY, low.y)
            bounds.maxX = Math.max(bounds.maxX, high.x)
            bounds.maxY = Math.max(bounds.maxY, high.y)
        }
        return bounds
    }

    // The label's rows as _Rows gives them, reckoned without laying its text out: each row a
    // line through the middle of its height, as long as the advances of its characters, placed
    // by its alignment (MTEXT: a row per paragraph, wrapped between words at its width, its
    // characters without format codes). `corners`: its bounds, a half height around the rows.
    // Null when no character of it can be drawn.
    _ReckonedRows(entity) {
        const style = this.entityTextStyle(entity)
        const fixedHeight = style?.fixedTextHeight === 0 ? null : style?.fixedTextHeight
        const rows = entity.type === "TEXT" ? this._ReckonedText(entity, fixedHeight)
                                            : this._ReckonedMText(entity, fixedHeight)
        if (!rows) return null
        const {points, size} = rows
        let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity
        for (let k = 0; k < points.length; k += 2) {
            minX = Math.min(minX, points[k])
            maxX = Math.max(maxX, points[k])
            minY = Math.min(minY, points[k + 1])
            maxY = Math.max(maxY, points[k + 1])
        }
        const half = size / 2
        return {layer: this.entityLayer(entity),
                color: this.entityColor(entity),
                height: size, points, minX, maxX, minY, maxY,
                corners: [{x: minX - half, y: minY - half}, {x: maxX + half, y: maxY + half}]}
    }

    // The advance of a text at size 1, or null when none of its characters can be drawn.
    _Advance(text) {
        let advance = null
        for (const char of text) {
            const shape = this._RowShape(char)
            if (shape) advance = (advance ?? 0) + shape.advance
        }
        return advance
    }

    _ReckonedText(entity, fixedHeight) {
        const advance = this._Advance(entity.text)
        if (advance === null) return null
        const size = entity.textHeight ?? fixedHeight ?? 1
        const start = entity.startPoint
        const end = entity.endPoint ?? start
        const hAlign = entity.halign ?? 0, vAlign = entity.valign ?? 0
        const length = advance * size * (entity.xScale ?? 1)
        // Aligned and fitted text runs from the first point towards the second, scaled (aligned
        // text whole) to the run's length in x, as dxf-viewer fits it.
        if ((hAlign === 3 || hAlign === 5) && (end.x !== start.x || end.y !== start.y)) {
            const run = end.x - start.x
            const scale = run < Number.MIN_VALUE * 2 ? entity.xScale ?? 1 : run / (advance * size)
            const height = hAlign === 3 ? size * scale : size
            return {size: height, points: this._Placed(start, Math.atan2(end.y - start.y, run),
                                                       [[0, height / 2, advance * size * scale]])}
        }
        const at = hAlign === 0 && vAlign === 0 ? start : end
        // Left, centre, right, aligned, middle, fit; baseline, bottom, middle, top.
        const along = [0, -0.5, -1, 0, -0.5, 0][hAlign] ?? 0
        const up = hAlign === 4 ? 0 : [0.5, 0.5, 0, -0.5][vAlign] ?? 0
        return {size, points: this._Placed(at, (entity.rotation ?? 0) * Math.PI / 180,
                                           [[along * length, up * size, length]])}
    }

    _ReckonedMText(entity, fixedHeight) {
        const size = entity.height ?? fixedHeight ?? 1
        const wrap = entity.width > 0 ? entity.width : Infinity
        const space = (this._Advance(" ") ?? 0) * size
        const lengths = []
        for (const paragraph of entity.text.split("\\P")) {
            const plain = paragraph.replace(MTEXT_ESCAPED, "x").replace(MTEXT_CODE, "")
            if (wrap === Infinity) {
                lengths.push((this._Advance(plain) ?? 0) * size)
                continue
            }
            // Words go on a line while they fit in the width.
            /** @type {number | null} */
            let line = null
            for (const word of plain.split(" ")) {
                const length = (this._Advance(word) ?? 0) * size
                if (line !== null && line + space + length > wrap) {
                    lengths.push(line)
                    line = null
                }
                line = line === null ? length : line + space + length
            }
            lengths.push(line ?? 0)
        }
        if (lengths.every(length => length === 0)) return null
        const lineHeight = (entity.lineSpacing ?? 1) * 5 * size / 3
        // Top, middle, bottom by left, centre, right.
        const attachment = (entity.attachmentPoint ?? 1) - 1
        const column = [0, -0.5, -1][attachment % 3] ?? 0
        const top = [0, 0.5, 1][Math.floor(attachment / 3)] ?? 0
        const angle = entity.direction ? Math.atan2(entity.direction.y, entity.direction.x)
                                       : (entity.rotation ?? 0) * Math.PI / 180
        // Each row is aligned on its own: a centred row's middle is at the insertion point.
        const rows = lengths.map((length, i) => [column * length,
                                                 (top * lengths.length - i - 0.5) * lineHeight,
                                                 length])
        return {size, points: this._Placed(entity.position, angle, rows)}
    }

    // The label's rows, [x0, y0, x1, y1, ...]: `rows` as [along, up, length] in the label's own
    // axes (from its insertion point `at`, turned by `angle`); an empty row has no line.
    _Placed(at, angle, rows) {
        const cos = Math.cos(angle), sin = Math.sin(angle)
        const points = []
        for (const [along, up, length] of rows) {
            if (length === 0) continue
            for (const x of [along, along + length]) {
                points.push(at.x + x * cos - up * sin, at.y + x * sin + up * cos)
            }
        }
        return points
    }

    // The label's rows in drawing coordinates, [x0, y0, x1, y1, ...], its height and bounds, its
    // layer and colour; null when it has nothing to draw.
    _Rows(entity) {
        const rows = []
        let layer = null, color = null, height = 0, row = null
        this.withCharShapes(char => this._RowShape(char), () => {
            for (const part of this.labelParts(entity)) {
                layer ??= part.layer
                color ??= part.color
                const v = part.vertices
                for (const corner of v.length > 2 ? v.slice(3) : v) this.takeIntoBounds(corner)
                const h = v.length > 2 ? v[2].distanceTo(v[0]) : height
                height = Math.max(height, h)
                // A glyph on the line of the row before it, and near its end, lengthens it.
                if (row && v.length > 2 && row.continuedBy(v[0], h)) {
                    row.to(v[1])
                } else {
                    row = new Row(v[0], v[1])
                    rows.push(row)
                }
            }
        })
        if (rows.length === 0) return null
        const points = rows.flatMap(r => [r.a.x, r.a.y, r.b.x, r.b.y])
        const xs = points.filter((_, i) => i % 2 === 0), ys = points.filter((_, i) => i % 2 === 1)
        return {layer, color, height, points, minX: Math.min(...xs), maxX: Math.max(...xs),
                minY: Math.min(...ys), maxY: Math.max(...ys)}
    }

    _RowShape(char) {
        let shape = this.rowShapes.get(char)
        if (shape === undefined) {
            const metrics = this.charMetrics(char)
            shape = metrics && new RowShape(metrics.font, metrics.advance, metrics.bounds,
                                            metrics.inked)
            this.rowShapes.set(char, shape)
        }
        return shape
    }

    // The part of the drawing the canvas will show, and its scale.
    _View(bounds) {
        const {width, height, shown} = this.view
        const aspect = width / height
        let x, y, w
        if (shown) {
            ({x, y, width: w} = shown)
        } else if (bounds) {
            // As DxfViewer.FitView: the whole drawing, a tenth more for a margin.
            const b = bounds
            x = (b.minX + b.maxX) / 2
            y = (b.minY + b.maxY) / 2
            w = Math.max(b.maxX - b.minX, (b.maxY - b.minY) * aspect, Number.MIN_VALUE * 2) * 1.1
        } else {
            return {pixelsPerUnit: 0, minX: 0, maxX: 0, minY: 0, maxY: 0}
        }
        const h = w / aspect
        return {pixelsPerUnit: width / w, minX: x - w / 2, maxX: x + w / 2,
                minY: y - h / 2, maxY: y + h / 2}
    }

    // What the page needs to draw the small labels and ask for their glyphs: per label its
    // handle (all of them in one text, a line each), colour, height and bounds (minX, minY, maxX,
    // maxY, relative to the scene's origin), and its rows as line segments relative to the origin,
    // from rowStarts[i] to rowStarts[i+1] (in segments). The entities stay here, for making their
    // glyphs. A large drawing has hundreds of thousands: in typed arrays and one text, they go
    // to the page's thread without their every number and handle being copied one by one
    // (smallLabelTransfers).
    _SmallLabels(labels) {
        const o = this.sceneOrigin() ?? {x: 0, y: 0}
        const rowStarts = new Uint32Array(labels.length + 1)
        labels.forEach((label, i) => { rowStarts[i + 1] = rowStarts[i] + label.points.length / 4 })
        const rows = new Float32Array(rowStarts[labels.length] * 4)
        const boxes = new Float32Array(labels.length * 4)
        const heights = new Float32Array(labels.length)
        const colors = new Float64Array(labels.length)
        labels.forEach((label, i) => {
            label.points.forEach((v, k) => {
                rows[rowStarts[i] * 4 + k] = v - (k % 2 === 0 ? o.x : o.y)
            })
            boxes.set([label.minX - o.x, label.minY - o.y, label.maxX - o.x, label.maxY - o.y], i * 4)
            heights[i] = label.height
            colors[i] = label.color
        })
        return {
            entities: labels.map(label => label.entity),
            rows: {
                handles: labels.map(label => label.entity.handle).join("\n"),
                colors, heights, boxes, rowStarts, rows,
            },
        }
    }
}

// A row of text as a line through its glyphs, from the first to the last.
class Row {
    constructor(a, b) {
        this.a = a
        this.b = b
    }

    // Whether a glyph whose line starts at `start` and whose height is `height` goes on this row:
    // on its line, and not more than a height past its end (a space or two).
    continuedBy(start, height) {
        const dx = this.b.x - this.a.x, dy = this.b.y - this.a.y
        const length = Math.hypot(dx, dy)
        if (length === 0) return false
        const ux = dx / length, uy = dy / length
        const px = start.x - this.b.x, py = start.y - this.b.y
        const across = Math.abs(px * uy - py * ux)
        const along = px * ux + py * uy
        return across < 0.25 * height && along > -0.5 * height && along < height
    }

    to(b) {
        this.b = b
    }
}

// The buffers of a scene's small labels (SmallTextScene's rows) that its message hands over
// rather than copies.
export const smallLabelTransfers = rows =>
    [rows.colors.buffer, rows.heights.buffer, rows.boxes.buffer, rows.rowStarts.buffer, rows.rows.buffer]

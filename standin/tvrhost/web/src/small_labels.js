// The labels that the worker drew as lines because they were too small to read in the view the
// drawing was read for (small_text_scene.js). Each is shown as lines through its rows until the
// view shows it at MIN_TEXT_PIXELS or more; then its glyphs are asked for, in batches, and drawn
// in its place from then on. The lines take the viewer's own material for their colour, so
// that they have the colour the glyphs will have.
import {BufferAttribute, BufferGeometry, LineSegments} from "three"
import {colorMaterial} from "./dxf_viewer_adapter.js"
import {MIN_TEXT_PIXELS} from "./text_size.js"

// Labels whose glyphs are asked for at once: a batch is made in the worker while the page keeps
// answering the mouse, and the labels still waiting stay drawn as lines meanwhile.
const BATCH = 2000

export class SmallLabels {
    // `labels`: the scene's smallLabels, as the worker made them; `glyphs(generation, indices)`:
    // the promise of a scene holding those labels' glyphs; `add(scene)`: draws such a scene.
    constructor(viewer, labels, glyphs, add) {
        this.viewer = viewer
        this.labels = labels
        this.glyphs = glyphs
        this.add = add
        this.asking = null
        this.closed = false
        const count = labels.heights.length
        this.made = new Uint8Array(count)  // 0: drawn as lines; 1: glyphs asked for; 2: glyphs
        // The labels of each colour are drawn by one object, with the colour's own material.
        this.groupOf = new Array(count)
        const groups = new Map()
        labels.colors.forEach((color, i) => {
            if (!groups.has(color)) groups.set(color, {color, labels: []})
            this.groupOf[i] = groups.get(color)
            this.groupOf[i].labels.push(i)
        })
        this.groups = [...groups.values()]
        for (const group of this.groups) this._Show(group)
    }

    // Whether glyphs are on their way.
    busy() {
        return this.asking !== null
    }

    // Asks for the glyphs of the labels that the view shows at MIN_TEXT_PIXELS or more, or is
    // about to (half a view around it), one batch at a time.
    update() {
        if (this.asking || this.closed) return
        const camera = this.viewer.GetCamera()
        const width = (camera.right - camera.left) / camera.zoom
        const height = (camera.top - camera.bottom) / camera.zoom
        const minHeight = MIN_TEXT_PIXELS * width / this.viewer.GetCanvas().clientWidth
        const {x, y} = camera.position
        const {heights, boxes} = this.labels
        const wanted = []
        for (let i = 0; i < this.made.length && wanted.length < BATCH; i++) {
            if (this.made[i] === 0 && heights[i] >= minHeight &&
                boxes[4 * i + 2] >= x - width && boxes[4 * i] <= x + width &&
                boxes[4 * i + 3] >= y - height && boxes[4 * i + 1] <= y + height) {
                wanted.push(i)
            }
        }
        if (wanted.length === 0) return
        for (const i of wanted) this.made[i] = 1
        // Labels whose glyphs cannot be had stay drawn as lines.
        this.asking = this.glyphs(this.labels.generation, wanted).then(scene => {
            if (this.closed) return
            this.add(scene)
            for (const i of wanted) this.made[i] = 2
            for (const group of new Set(wanted.map(i => this.groupOf[i]))) this._Index(group)
            this.viewer.Render()
        }, () => {}).finally(() => {
            this.asking = null
            this.update()
        })
    }

    // The viewer has let go of its drawing.
    close() {
        this.closed = true
        for (const group of this.groups) {
            group.object.removeFromParent()
            group.object.geometry.dispose()
        }
    }

    _Show(group) {
        const {rows, rowStarts} = this.labels
        // Where each label's vertices start in the group's.
        group.starts = new Uint32Array(group.labels.length + 1)
        group.labels.forEach((i, k) => {
            group.starts[k + 1] = group.starts[k] + 2 * (rowStarts[i + 1] - rowStarts[i])
        })
        const positions = new Float32Array(group.starts[group.labels.length] * 2)
        group.labels.forEach((i, k) => {
            positions.set(rows.subarray(rowStarts[i] * 4, rowStarts[i + 1] * 4), group.starts[k] * 2)
        })
        const geometry = new BufferGeometry()
        geometry.setAttribute("position", new BufferAttribute(positions, 2))
        geometry.setIndex(new BufferAttribute(new Uint32Array(positions.length / 2), 1))
        const object = new LineSegments(geometry, colorMaterial(this.viewer, group.color))
        object.frustumCulled = false
        object.matrixAutoUpdate = false
        group.object = object
        this._Index(group)
        this.viewer.GetScene().add(object)
    }

    // Draws the group's labels that have no glyphs yet.
    _Index(group) {
        const index = group.object.geometry.index
        let count = 0
        group.labels.forEach((i, k) => {
            if (this.made[i] === 2) return
            for (let v = group.starts[k]; v < group.starts[k + 1]; v++) index.array[count++] = v
        })
        index.needsUpdate = true
        group.object.geometry.setDrawRange(0, count)
    }
}

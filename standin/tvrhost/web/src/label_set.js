// The labels a pick by point can hit, as the host sends them (api/labels): one record of 72 bytes
// each, little-endian, in drawing order: the label's handle (an unsigned 64-bit integer), then the
// four corners of the region where a pick by point hits it, x and y of each as 64-bit floats. A
// large drawing has hundreds of thousands; they stay the bytes they came in, and a label object
// ({handle, corners}, a LabelRegion) is made only for the label asked for. Labels drawn into the
// drawing since it was read whole (viewer_swap.js) follow the records as objects.
import {quadHolds} from "./pick_regions.js"

const RECORD = 72
const NUMBERS = RECORD / 8

export class LabelSet {
    /**
     * @param {ArrayBuffer} records
     * @param {import("./host_client.js").LabelRegion[]} [added] after the records
     */
    constructor(records = new ArrayBuffer(0), added = []) {
        if (records.byteLength % RECORD !== 0) {
            throw new Error(`the labels' records are ${records.byteLength} bytes, not a whole ` +
                            `number of ${RECORD}-byte records`)
        }
        this.records = records
        this.numbers = new Float64Array(records)
        this.handles = new BigUint64Array(records)
        this.count = records.byteLength / RECORD
        this.added = added
    }

    get length() {
        return this.count + this.added.length
    }

    /** The same records followed by other labels. @param {import("./host_client.js").LabelRegion[]} added */
    withAdded(added) {
        return new LabelSet(this.records, added)
    }

    /** @param {number} i @returns {import("./host_client.js").LabelRegion} */
    at(i) {
        if (i >= this.count) return this.added[i - this.count]
        const n = this.numbers, at = i * NUMBERS + 1
        return {
            handle: this.handles[i * NUMBERS].toString(16).toUpperCase(),
            corners: [[n[at], n[at + 1]], [n[at + 2], n[at + 3]], [n[at + 4], n[at + 5]],
                      [n[at + 6], n[at + 7]]],
        }
    }

    /**
     * The topmost (last drawn) label whose region holds the point, or null: the one the host's
     * pick by point takes there.
     * @param {import("./host_client.js").Point} p
     */
    labelAt(p) {
        for (let i = this.added.length - 1; i >= 0; i--) {
            if (quadHolds(this.added[i].corners, p)) return this.added[i]
        }
        const n = this.numbers
        for (let i = this.count - 1; i >= 0; i--) {
            const at = i * NUMBERS + 1
            // Most records are passed over on their bounds, without making their corners.
            const x0 = n[at], x1 = n[at + 2], x2 = n[at + 4], x3 = n[at + 6]
            if (p.x < x0 && p.x < x1 && p.x < x2 && p.x < x3 ||
                p.x > x0 && p.x > x1 && p.x > x2 && p.x > x3) continue
            const y0 = n[at + 1], y1 = n[at + 3], y2 = n[at + 5], y3 = n[at + 7]
            if (p.y < y0 && p.y < y1 && p.y < y2 && p.y < y3 ||
                p.y > y0 && p.y > y1 && p.y > y2 && p.y > y3) continue
            const label = this.at(i)
            if (quadHolds(label.corners, p)) return label
        }
        return null
    }

    /** Every label as an object: for tests, not for a large drawing's every move. */
    toArray() {
        return Array.from({length: this.length}, (_, i) => this.at(i))
    }

    /** The rectangle around every label's region, {minX, minY, maxX, maxY}, or null. */
    bounds() {
        if (this.length === 0) return null
        let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity
        const take = (x, y) => {
            if (x < minX) minX = x
            if (x > maxX) maxX = x
            if (y < minY) minY = y
            if (y > maxY) maxY = y
        }
        const n = this.numbers
        for (let i = 0; i < this.count; i++) {
            for (let k = i * NUMBERS + 1; k < (i + 1) * NUMBERS; k += 2) take(n[k], n[k + 1])
        }
        for (const label of this.added) for (const [x, y] of label.corners) take(x, y)
        return {minX, minY, maxX, maxY}
    }
}

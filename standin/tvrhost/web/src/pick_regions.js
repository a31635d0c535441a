// Which label a click would pick: the host sends each pickable label with the region around it
// where a pick by point hits it, and picks the topmost (last drawn) label whose region holds the
// point; the page tests the same regions in the same order (label_set.js), so what it outlines
// under the mouse is what the host picks there.

/**
 * Whether the quadrilateral (convex, its corners in either turn) holds the point, edges
 * included: on the same side of every edge, and within the corners' bounds (which is all a
 * quadrilateral of no area, a line or a point, holds of its line).
 * @param {number[][]} quad
 * @param {import("./host_client.js").Point} p
 */
export function quadHolds(quad, p) {
    let below = true, above = true, before = true, after = true
    for (const [x, y] of quad) {
        below &&= p.y < y
        above &&= p.y > y
        before &&= p.x < x
        after &&= p.x > x
    }
    if (below || above || before || after) return false
    let left = false, right = false
    for (let i = 0; i < 4; i++) {
        const [ax, ay] = quad[i]
        const [bx, by] = quad[(i + 1) % 4]
        const cross = (bx - ax) * (p.y - ay) - (by - ay) * (p.x - ax)
        left ||= cross > 0
        right ||= cross < 0
    }
    return !(left && right)
}

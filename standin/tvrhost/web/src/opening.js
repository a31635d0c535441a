// Imported first by worker.js, so that this runs before the rest of the worker's code (a
// megabyte of it) is evaluated: the drawing as it is when the page opens is asked for at once,
// with the two fonts that most drawings need, and they arrive while that code is made ready.
import {FONTS} from "./fonts.js"

export const opening = {
    drawing: fetch("api/drawing.dxf"),
    fonts: new Map(FONTS.slice(0, 2).map(url => [url, fetch(url)])),
}

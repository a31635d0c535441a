// dxf-viewer's web worker: fetches, parses and prepares a drawing and its fonts away from the
// page's thread, so the page keeps answering the mouse and the command line while it loads.
//
// The page keeps one worker for all its loads: the whole drawing, then each change (the labels
// a placement added, as a small DXF file). So the worker stays when dxf-viewer ends a load with
// DESTROY, and a font is fetched and parsed once, not on every load.
import {DxfWorker} from "dxf-viewer/src/DxfWorker.js"

const parsedFonts = new Map()

class LastingWorker extends DxfWorker {
    _CreateFontFetchers(urls, progressCbk) {
        const fetchers = super._CreateFontFetchers(urls, progressCbk)
        return fetchers.map((fetcher, i) => () => {
            if (!parsedFonts.has(urls[i])) {
                // A font that failed to arrive is fetched again by the next load.
                parsedFonts.set(urls[i], fetcher().catch(e => {
                    parsedFonts.delete(urls[i])
                    throw e
                }))
            }
            return parsedFonts.get(urls[i])
        })
    }
}

const port = {postMessage: (message, transfers) => self.postMessage(message, transfers)}
new LastingWorker(port, true)
self.onmessage = event => {
    const {type, seq, signature} = event.data ?? {}
    if (type === DxfWorker.WorkerMsg.DESTROY) {
        self.postMessage({seq, type, signature, data: null})
    } else {
        port.onmessage(event)
    }
}

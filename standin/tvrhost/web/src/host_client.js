// The page's client of tvrhost: the requests it makes of the host and the messages the host
// answers with (their shapes are the JSDoc types below, which the type check holds the page to).
// Every line the user types or clicks is sent as a line of the host's command line; a mouse
// move during a drag is a drag sample, a point. One request is in flight at a time; the next is
// sent once the host asks again. The page asks for the host's state every second besides.
//
// URLs are relative: the page is served under /t/TOKEN/, so each carries the token.
//
// A poll that is not answered (refused, or nothing within its time) means tvrhost has stopped;
// the page then says so, within a few seconds of it.

/** @typedef {"command" | "pick" | "drag" | "question" | "stopped"} Asking */

/**
 * The label a drag shows, as the drawing will hold it (the host's DraggedLabel).
 * @typedef {object} DraggedLabel
 * @property {"TEXT" | "MTEXT"} type
 * @property {string} text as stored (MTEXT: with its format codes)
 * @property {string} layer
 * @property {string} style
 * @property {number} colorIndex
 * @property {string} source the handle of the label it is a copy of
 * @property {number} height
 * @property {[number, number]} [position] TEXT
 * @property {[number, number]} [alignment] TEXT
 * @property {boolean} [defaultAlignment] TEXT
 * @property {number} [horizontalMode] TEXT
 * @property {number} [verticalMode] TEXT
 * @property {number} [rotation] TEXT, radians
 * @property {number} [widthFactor] TEXT
 * @property {[number, number]} [location] MTEXT
 * @property {number} [width] MTEXT
 * @property {number} [attachment] MTEXT, 1 to 9
 * @property {[number, number]} [direction] MTEXT
 */

/**
 * What the host asks and has printed: api/state's answer, and every line's.
 * @typedef {object} HostState
 * @property {Asking} asking
 * @property {string} prompt the pick's prompt, or the host's yes-or-no question
 * @property {DraggedLabel | null} drag
 * @property {number} revision the drawing's, which changes whenever the drawing does
 * @property {boolean} [modified] unsaved changes
 * @property {boolean} [canUndo] a step to undo
 * @property {boolean} [canRedo] a step to redo
 * @property {string} [name] the drawing's file name
 * @property {number} [drawingId] which drawing is open: it changes when the host opens another
 * @property {string} [path] the drawing's full path
 * @property {string} [outputDrawing] where Save writes, "" when nowhere
 * @property {string} [output] the host's output from outputStart on
 * @property {number} [outputStart]
 * @property {number} [outputEnd]
 */

/**
 * A label a pick by point can hit: the corners of the region where it hits it.
 * @typedef {object} LabelRegion
 * @property {string} handle
 * @property {number[][]} corners four [x, y]
 */

/** @typedef {{x: number, y: number}} Point */

/**
 * One request to the host's API; its JSON answer, or an Error with the host's message and the
 * HTTP status.
 * @param {"GET" | "POST"} method
 * @param {string} path
 * @param {object} [body]
 * @param {AbortSignal} [signal]
 * @returns {Promise<any>}
 */
export async function call(method, path, body, signal) {
    const response = await fetch("api/" + path, {
        method,
        headers: body ? {"Content-Type": "application/json"} : {},
        body: body ? JSON.stringify(body) : undefined,
        signal,
    })
    const data = await response.json().catch(() => ({error: response.statusText}))
    if (!response.ok) {
        throw Object.assign(new Error(data.error || response.statusText), {status: response.status})
    }
    return data
}

/**
 * The host's client for the page, which keeps its state in page.host (page_state.js). `show` is
 * what the page does with each state the host answers with, `failed` with each failure's message
 * (an empty one when the user acts again).
 * @param {import("./page_state.js").Page} page
 * @param {(state: HostState) => void} show
 * @param {(message: string) => void} failed
 */
export function hostClient(page, show, failed) {
    const {host, stats} = page
    // One request at a time, after the one before. A line the user sends is their next action,
    // which takes the last failure off the status line; a drag sample is only the mouse moving
    // and leaves it.
    /** @param {{line: string} | {move: [number, number]}} input */
    function send(input) {
        if ("line" in input) failed("")
        const run = async () => {
            host.linesSent++
            try {
                show(await call("POST", "input", {client: host.client, ...input, since: host.outputEnd}))
            } catch (e) {
                // Another tab has taken the session over: this one only watches from now on.
                if (e.status === 409 && e.message.startsWith("another tab")) {
                    host.client = null
                    show(host.state)
                }
                failed(e.message)
            }
        }
        host.sending = (host.sending ?? Promise.resolve()).then(run)
        const mine = host.sending
        mine.then(() => { if (host.sending === mine) host.sending = null })
        return mine
    }

    // Drag samples are sent one at a time, always the latest cursor position.
    /** @param {Point} point */
    function sendMove(point) {
        host.pendingMove = point
        if (host.sending) return
        const next = host.pendingMove
        host.pendingMove = null
        const sentAt = performance.now()
        send({move: [next.x, next.y]}).then(() => {
            if (host.state.asking === "drag" && host.state.drag) {
                stats.dragMs.push(performance.now() - sentAt)
            }
            if (host.pendingMove && host.state.asking === "drag") sendMove(host.pendingMove)
        })
    }

    // A poll's answer may be older than that of a line sent while it was on its way (the host
    // answered the poll first); showing it would put back a state the host has left, so it is
    // dropped.
    async function poll() {
        if (!host.sending) {
            const before = host.linesSent
            try {
                // The host answers a poll at once, whatever its command is doing.
                const next = await call("GET", "state?since=" + host.outputEnd, undefined,
                                        AbortSignal.timeout(5000))
                if (!host.sending && host.linesSent === before) {
                    show(next)
                    stats.polls++
                }
            } catch {
                show({...host.state, asking: "stopped"})
                return
            }
        }
        setTimeout(poll, 1000)
    }

    return {
        /** @param {string} text */
        line: text => send({line: text}),
        sendMove,
        // Drops the drag sample not sent yet.
        dropMove() { host.pendingMove = null },
        startPolling() { setTimeout(poll, 1000) },
    }
}

// The page's state, in one object that the page's modules share: what it knows of the host
// (host_client.js), of the drawing it shows (viewer_swap.js) and of the mouse (main.js, which
// overlay.js draws). Each part is written by the module named beside it and read by the others.
import {LabelSet} from "./label_set.js"

/**
 * @typedef {object} HostSide
 * @property {string | null} client this tab's claim on the session; null when another tab holds it
 * @property {import("./host_client.js").HostState} state what the host asks, as last answered
 * @property {number} outputEnd how much of the host's output the pane shows
 * @property {Promise<void> | null} sending the request in flight
 * @property {number} linesSent counts requests sent, so that a poll answered before one is dropped
 * @property {import("./host_client.js").Point | null} pendingMove the latest cursor position not
 *     sent yet as a drag sample
 * @property {string} error the last failure, shown until the user does something again
 */

/**
 * @typedef {object} DrawingSide
 * @property {import("./viewer_swap.js").Shown | null} front the viewer shown
 * @property {import("./viewer_swap.js").Shown | null} back the other one, made when first needed
 * @property {number} shownRevision the revision of the drawing shown
 * @property {Promise<void> | null} loading the load in progress
 * @property {import("./label_set.js").LabelSet} labels in drawing order
 * @property {import("./label_set.js").LabelSet} loadedLabels those of the drawing as last read
 *     whole
 * @property {Map<string, import("./viewer_swap.js").AddedLabel>} added the labels drawn into the
 *     drawing shown since it was read whole, by handle, in the order they were placed
 * @property {{labels: Object<string, number>, layers: Object<string, number>}} colors the colours
 *     given to labels (by handle) and to layers
 * @property {{revision: number, label: import("./host_client.js").DraggedLabel}[]} placed labels
 *     put down that the drawing shown does not show yet
 * @property {import("./label_set.js").LabelSet | null} previewLabels the labels that the preview
 *     shows until the drawing is drawn (preview.js)
 * @property {HTMLCanvasElement | null} preview the preview as last drawn
 */

/**
 * @typedef {object} MouseSide
 * @property {import("./host_client.js").LabelRegion | null} hover the label a click would pick
 * @property {import("./host_client.js").LabelRegion[]} picked labels picked in the running command
 * @property {import("./host_client.js").Point | null} downAt where the left button went down
 */

/**
 * @typedef {object} Page
 * @property {HostSide} host
 * @property {DrawingSide} drawing
 * @property {MouseSide} mouse
 * @property {{loadMs: number[], changeMs: number[], dragMs: number[], polls: number,
 *     opened: boolean, firstShownMs?: number, phases?: {phase: string, ms: number}[]}} stats
 *     timings, for the tests and the benchmark: firstShownMs, when the page first showed something
 *     of the drawing (ms from its start), and when each phase of its first load began
 */

/** @returns {Page} */
export function newPage() {
    return {
        host: {client: null, state: {asking: "stopped", prompt: "", drag: null, revision: -1},
               outputEnd: 0, sending: null, linesSent: 0, pendingMove: null, error: ""},
        drawing: {front: null, back: null, shownRevision: -1, loading: null,
                  labels: new LabelSet(), loadedLabels: new LabelSet(), added: new Map(), colors: {labels: {}, layers: {}}, placed: [],
                  previewLabels: null, preview: null},
        mouse: {hover: null, picked: [], downAt: null},
        stats: {loadMs: [], changeMs: [], dragMs: [], polls: 0, opened: false},
    }
}

// The drawing as the page last had it, kept in the page, so that Download still gives it once
// tvrhost has stopped (the work since the last save is in tvrhost's journal too, recovered when
// it is started again). A copy is fetched a few seconds after the drawing last changed, when the
// user is not waiting on the host; one copy is kept at a time. The drawing as the page first saw
// it is the file on disk, so a page on a drawing that never changes fetches no copy.

/**
 * @param {HTMLAnchorElement} link the Download link, which points at the host until it stops
 */
export function keptDrawing(link) {
    /** @type {{revision: number, url: string} | null} */
    let kept = null
    let timer = 0
    let first = -1    // the revision the page first saw
    let awaited = -1  // the revision a copy is to be fetched of
    let stopped = false

    /** @param {number} revision */
    async function fetchCopy(revision) {
        try {
            const response = await fetch("api/drawing.dxf?revision=" + revision)
            if (!response.ok || stopped) return
            const copy = {revision: Number(response.headers.get("X-Revision")),
                          url: URL.createObjectURL(await response.blob())}
            if (kept) URL.revokeObjectURL(kept.url)
            kept = copy
        } catch {
            // The host has gone, or the copy could not be had: the one before stays.
        }
    }

    return {
        // The drawing changed (or was first shown) at this revision.
        /** @param {number} revision */
        changed(revision) {
            if (first < 0) first = revision
            if (stopped || revision === awaited || revision === first) return
            awaited = revision
            clearTimeout(timer)
            timer = setTimeout(() => fetchCopy(revision), 3000)
        },
        // tvrhost has stopped: Download gives the copy kept. Whether there is one.
        hostStopped() {
            stopped = true
            clearTimeout(timer)
            if (kept) link.href = kept.url
            return kept !== null
        },
    }
}

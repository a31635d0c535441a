// Opening another drawing from the page, as a CAD program opens one: the Open dialog lists the
// folders and DXF drawings of the machine tvrhost runs on (api/folder), starting in the current
// drawing's folder; choosing a drawing sends `open PATH`, as typed at the command line. A .dxf
// file dropped onto the page is uploaded into the current drawing's folder (api/upload) and
// opened the same way. The host does the rest: it saves or asks about the unsaved work first
// (its question shows in the banner) and refuses a file it cannot read, printing why.
//
// When the host has switched drawings (the state's drawingId changes), the page is loaded again,
// for the drawing now open. The header shows where Save writes (the state's outputDrawing).

/**
 * A folder as api/folder lists it.
 * @typedef {object} FolderListing
 * @property {string} path "" for the list of the machine's roots
 * @property {string | null} parent
 * @property {{name: string, path: string, kind: "folder" | "drawing", size: number}[]} entries
 * @property {boolean} cut only the first entries are listed
 */

/**
 * @param {object} parts
 * @param {import("./page_state.js").Page} parts.page
 * @param {(text: string) => Promise<void>} parts.line sends a line, as typed
 * @param {(state: import("./host_client.js").HostState) => void} parts.show
 * @param {(message: string) => void} parts.failed
 */
export function openDrawing({page, line, show, failed}) {
    const $ = id => document.getElementById(id)
    const dialog = /** @type {HTMLDialogElement} */ ($("openDialog"))
    const list = $("openList")
    const where = $("openPath")
    /** @type {FolderListing | null} */
    let shown = null
    /** @type {string | null} */
    let chosen = null
    /** @type {number | undefined} */
    let drawingId

    const canOpen = () => page.host.client !== null && page.host.state.asking === "command"

    /** @param {string} [path] */
    async function showFolder(path) {
        const query = path === undefined ? "" : "?path=" + encodeURIComponent(path)
        const response = await fetch("api/folder" + query)
        const data = await response.json().catch(() => ({error: response.statusText}))
        if (!response.ok) {
            failed(data.error)
            return
        }
        shown = data
        chosen = null
        where.textContent = data.path || "This computer"
        list.replaceChildren(...data.entries.map(entry => {
            const item = document.createElement("li")
            item.textContent = entry.name
            item.className = entry.kind
            item.tabIndex = 0
            item.addEventListener("click", () => choose(item, entry))
            item.addEventListener("dblclick", () => enter(entry))
            item.addEventListener("keydown", e => { if (e.key === "Enter") enter(entry) })
            return item
        }))
        if (data.cut) {
            const more = document.createElement("li")
            more.className = "cut"
            more.textContent = "(more entries than are listed)"
            list.append(more)
        }
        update()
    }

    function update() {
        $("openUp").toggleAttribute("disabled", shown?.parent === null || shown?.parent === undefined)
        $("openChoose").toggleAttribute("disabled", chosen === null || !canOpen())
    }

    function choose(item, entry) {
        for (const other of list.children) other.classList.toggle("chosen", other === item)
        chosen = entry.kind === "drawing" ? entry.path : null
        update()
    }

    function enter(entry) {
        if (entry.kind === "folder") showFolder(entry.path)
        else open(entry.path)
    }

    /** @param {string} path */
    function open(path) {
        if (!canOpen()) return
        dialog.close()
        line("open " + path)
    }

    $("open").addEventListener("click", () => {
        dialog.showModal()
        showFolder()
    })
    $("openUp").addEventListener("click", () => {
        if (shown && shown.parent !== null) showFolder(shown.parent)
    })
    $("openChoose").addEventListener("click", () => { if (chosen) open(chosen) })
    $("openCancel").addEventListener("click", () => dialog.close())

    // A file dropped anywhere on the page; the browser would otherwise show it in place of the page.
    document.addEventListener("dragover", e => {
        if (e.dataTransfer?.types.includes("Files")) e.preventDefault()
    })
    document.addEventListener("drop", e => {
        if (!e.dataTransfer?.files.length) return
        e.preventDefault()
        upload(e.dataTransfer.files[0])
    })

    /** @param {File} file */
    async function upload(file) {
        failed("")
        if (!/\.dxf$/i.test(file.name)) return failed(`${file.name} is not a DXF drawing (.dxf)`)
        if (!canOpen()) return failed("finish or cancel the running command first")
        const query = new URLSearchParams({client: page.host.client, name: file.name,
                                           since: String(page.host.outputEnd)})
        try {
            const response = await fetch("api/upload?" + query, {
                method: "POST",
                headers: {"Content-Type": "application/octet-stream"},
                body: file,
            })
            const data = await response.json().catch(() => ({error: response.statusText}))
            if (!response.ok) return failed(data.error)
            show(data)
        } catch (e) {
            failed(`${file.name} was not sent: ${e.message}`)
        }
    }

    return {
        // What each state the host answers with says of the drawing open.
        /** @param {import("./host_client.js").HostState} state */
        seen(state) {
            if (state.drawingId === undefined) return
            if (drawingId !== undefined && state.drawingId !== drawingId) {
                // Loaded again, a tab claims the session; this one rejoins as what it was.
                sessionStorage.setItem("tvrRejoin", page.host.client ?? "")
                location.reload()
            }
            drawingId = state.drawingId
            const output = state.outputDrawing ? state.outputDrawing.split(/[\\/]/).at(-1) : ""
            const saveTo = $("saveTo")
            if (saveTo.textContent !== output) saveTo.textContent = output
            saveTo.title = state.outputDrawing ?? ""
            $("open").toggleAttribute("disabled", !canOpen())
            if (dialog.open) update()
        },
    }
}

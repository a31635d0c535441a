// tvrhost --serve's server against what any program on the machine can send it: bodies, request
// lines and headers far past their limits in every framing, connections that never finish a
// request, and requests that name two hosts. Each is refused with its status and costs the server
// no more than a few MB; meanwhile a real request is still answered at once.
//
// Environment: TVRHOST, TVR_SAMPLE, and TVR_WINE to run the Windows build's tvrhost.exe under
// Wine (served_host.mjs).
import assert from "node:assert/strict"
import {existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from "node:fs"
import net from "node:net"
import {tmpdir} from "node:os"
import {basename, join} from "node:path"
import {after, before, describe, test} from "node:test"
import {env} from "./page_test_support.mjs"
import {residentKb, serverPid, startHost, stopHost} from "./served_host.mjs"

const MB = 1024 * 1024
const HUGE = 100 * MB
const PIECE = Buffer.alloc(64 * 1024, "a")

// Sends `head`, then the pieces that `more()` gives (null ends them) until the server answers or
// closes; resolves with the answer's status (0 when none came) and text.
function exchange(port, head, more = () => null, timeoutMs = 30000) {
    return new Promise(resolve => {
        const socket = net.connect(port, "127.0.0.1")
        let answer = ""
        let done = false
        let closed
        const closing = new Promise(resolve => { closed = resolve })
        const finish = () => {
            if (done) return
            done = true
            clearTimeout(timer)
            closed()
            socket.destroy()
            const status = answer.match(/^HTTP\/1\.[01] (\d{3})/)
            resolve({status: status ? Number(status[1]) : 0, answer})
        }
        const timer = setTimeout(finish, timeoutMs)
        socket.on("data", data => {
            answer += data
            // A whole answer: its head, and as many bytes of body as it announced.
            const end = answer.indexOf("\r\n\r\n")
            const length = answer.match(/\r\ncontent-length: *(\d+)/i)
            if (end >= 0 && length && Buffer.byteLength(answer) >= end + 4 + Number(length[1])) finish()
        })
        socket.on("end", finish)
        socket.on("close", finish)
        socket.on("error", () => {})  // writing into a closed connection; the answer may be in
        socket.on("connect", async () => {
            socket.write(head)
            for (let piece = more(); piece !== null && !done; piece = more()) {
                if (!socket.write(piece)) {
                    await Promise.race([new Promise(resolve => socket.once("drain", resolve)), closing])
                }
            }
        })
    })
}

// `total` bytes in pieces of 64 KiB, each passed through `wrap`.
function pieces(total, wrap = piece => piece) {
    let sent = 0
    return () => {
        if (sent >= total) return null
        sent += PIECE.length
        return wrap(PIECE)
    }
}

// Runs `work` while watching the server's resident memory; resolves with its result and the
// most the memory rose, in MB.
async function watchingMemory(pid, work) {
    const start = residentKb(pid)
    let peak = start
    const timer = setInterval(() => { peak = Math.max(peak, residentKb(pid)) }, 10)
    try {
        const result = await work()
        peak = Math.max(peak, residentKb(pid))
        return {...result, grewMb: (peak - start) / 1024}
    } finally {
        clearInterval(timer)
    }
}

describe("tvrhost --serve's limits", () => {
    let folder, host, port, path, pid

    before(async () => {
        folder = mkdtempSync(join(tmpdir(), "tvr-limits-"))
        host = await startHost(folder)
        const url = new URL(host.url)
        port = Number(url.port)
        path = url.pathname
        pid = serverPid(host)
    })

    after(async () => {
        if (host) await stopHost(host)
        rmSync(folder, {recursive: true, force: true})
    })

    const own = () => `Host: 127.0.0.1:${port}\r\n`
    const get = (target, headers = "") => `GET ${target} HTTP/1.1\r\n${own()}${headers}\r\n`

    test("oversized and malformed requests are refused with their status, at little cost", async () => {
        const post = headers => `POST ${path}api/input HTTP/1.1\r\n${own()}` +
                                `Content-Type: application/json\r\n${headers}\r\n`
        const cases = [
            ["a body longer than any the page sends", 413,
                post(`Content-Length: ${HUGE}\r\n`), pieces(HUGE)],
            ["a chunked body of 100 MB", 413, post("Transfer-Encoding: chunked\r\n"),
                pieces(HUGE, piece => Buffer.concat([Buffer.from("10000\r\n"), piece, Buffer.from("\r\n")]))],
            ["a POST with no length, then 100 MB", 411, post(""), pieces(HUGE)],
            ["a GET with a body", 413, `GET ${path}api/state HTTP/1.1\r\n${own()}Content-Length: 10\r\n\r\n`,
                pieces(64 * 1024)],
            ["a request line of 100 MB", 414, "GET /", pieces(HUGE)],
            ["a request line of 100 MB after the token", 414, `GET ${path}`, pieces(HUGE)],
            ["a header of 100 MB", 431, `GET ${path}api/state HTTP/1.1\r\n${own()}X-Long: `, pieces(HUGE)],
            ["headers of 100 MB", 431, `GET ${path}api/state HTTP/1.1\r\n${own()}`,
                pieces(HUGE, () => Buffer.from("X-Many: a\r\n".repeat(6000)))],
            ["two Host headers, ours first", 400, get(`${path}api/state`, "Host: attacker.example\r\n")],
            ["two Host headers, ours second", 400,
                `GET ${path}api/state HTTP/1.1\r\nHost: attacker.example\r\n${own()}\r\n`],
            ["no Host", 400, `GET ${path}api/state HTTP/1.1\r\n\r\n`],
            ["a target naming another host than Host", 400,
                get(`http://attacker.example${path}api/state`)],
            ["a target naming our host, Host another", 400,
                `GET http://127.0.0.1:${port}${path}api/state HTTP/1.1\r\nHost: attacker.example\r\n\r\n`],
            ["not HTTP", 400, "HELLO\r\n\r\n"],
        ]
        for (const [name, status, head, more] of cases) {
            const result = await watchingMemory(pid, () => exchange(port, head, more))
            assert.equal(result.status, status, `${name}: ${result.answer.slice(0, 300)}`)
            assert.ok(result.grewMb < 8, `${name}: the server grew by ${result.grewMb.toFixed(1)} MB`)
        }
        // The target in absolute form naming this server is its own.
        const absolute = await exchange(port, get(`http://127.0.0.1:${port}${path}api/state`))
        assert.equal(absolute.status, 200, absolute.answer.slice(0, 300))
    })

    test("idle connections and slow clients cannot keep a request waiting", async () => {
        const sockets = []
        const open = () => new Promise((resolve, reject) => {
            const socket = net.connect(port, "127.0.0.1", () => resolve(socket))
            socket.on("error", reject)
            sockets.push(socket)
        })
        try {
            for (let i = 0; i < 500; i++) {
                const socket = await open()
                socket.on("error", () => {})  // closed by the server when it needs the room
            }
            // Twenty clients sending a request one byte a second, each closed once the server
            // gives up on it.
            const head = get(`${path}api/state`)
            const slow = await Promise.all(Array.from({length: 20}, async () => {
                const socket = await open()
                socket.on("error", () => {})
                const started = Date.now()
                let sent = 0
                const timer = setInterval(() => socket.write(head[sent++ % head.length]), 1000)
                const closedAfter = new Promise(resolve => socket.on("close", () => {
                    clearInterval(timer)
                    resolve(Date.now() - started)
                }))
                return {closedAfter}
            }))
            // Once the server has taken them all in (under Wine, on a busy machine, accepting
            // and closing hundreds of connections takes seconds), a request is answered at once.
            const request = () => exchange(port, get(`${path}api/state`, "Connection: close\r\n"))
            assert.equal((await request()).status, 200)
            const start = Date.now()
            const answer = await request()
            const took = Date.now() - start
            assert.equal(answer.status, 200, answer.answer.slice(0, 300))
            assert.ok(took < 1000, `a request took ${took} ms among idle and slow connections`)
            // A client that sends no whole request within the header timeout is closed.
            const closed = await Promise.race([
                Promise.all(slow.map(s => s.closedAfter)),
                new Promise(resolve => setTimeout(() => resolve(null), 15000)),
            ])
            assert.ok(closed, "the slow clients were closed")
        } finally {
            for (const socket of sockets) socket.destroy()
        }
    })
})

// A drawing dropped onto the page (api/upload) and the Open dialog's listing (api/folder).
describe("tvrhost --serve's Open", () => {
    let folder, host, port, path, pid, client

    before(async () => {
        folder = mkdtempSync(join(tmpdir(), "tvr-open-"))
        host = await startHost(folder, ["--upload-limit", "1M"])
        const url = new URL(host.url)
        port = Number(url.port)
        path = url.pathname
        pid = serverPid(host)
        client = (await (await fetch(host.url + "api/claim", {method: "POST", body: "{}",
            headers: {"Content-Type": "application/json"}})).json()).client
    })

    after(async () => {
        if (host) await stopHost(host)
        rmSync(folder, {recursive: true, force: true})
    })

    const upload = (name, body) => fetch(host.url + "api/upload?" +
        new URLSearchParams({client, name}), {method: "POST", body})
        .then(async response => ({status: response.status, ...(await response.json())}))
    const files = () => readdirSync(folder).sort()
    // A path as tvrhost gives it, on this side: tvrhost.exe under Wine sees / as drive Z:.
    const here = path => path.replace(/^Z:\\/i, "/").replaceAll("\\", "/")

    test("an upload past the limit is refused in every framing, at little cost, leaving nothing",
         async () => {
        assert.match(host.output(), /A drawing dropped onto the page may be up to 1 MiB \(--upload-limit\)/)
        const post = headers => `POST ${path}api/upload?client=${client}&name=big.dxf HTTP/1.1\r\n` +
                                `Host: 127.0.0.1:${port}\r\n${headers}\r\n`
        const before = files()
        const cases = [
            ["a length past the limit", 413, post(`Content-Length: ${2 * 1024 * MB}\r\n`), pieces(HUGE)],
            ["a chunked body of 100 MB", 413, post("Transfer-Encoding: chunked\r\n"),
                pieces(HUGE, piece => Buffer.concat([Buffer.from("10000\r\n"), piece, Buffer.from("\r\n")]))],
            ["no length, then 100 MB", 411, post(""), pieces(HUGE)],
        ]
        for (const [name, status, head, more] of cases) {
            const result = await watchingMemory(pid, () => exchange(port, head, more))
            assert.equal(result.status, status, `${name}: ${result.answer.slice(0, 300)}`)
            assert.ok(result.grewMb < 8, `${name}: the server grew by ${result.grewMb.toFixed(1)} MB`)
            assert.deepEqual(files(), before, `${name}: nothing is left in the folder`)
        }
    })

    test("an upload is kept under a name of its own and opened; what is not a drawing goes",
         async () => {
        const sample = readFileSync(env("TVR_SAMPLE"))
        const named = basename(env("TVR_SAMPLE")).replace(/\.dxf$/, "")
        const first = await upload(`${named}.dxf`, sample)
        assert.equal(first.status, 200, first.error)
        assert.equal(here(first.path), join(folder, `${named} (2).dxf`))
        assert.equal(here(first.outputDrawing), join(folder, `${named} (2)_tvr.dxf`))
        assert.equal(first.drawingId, 2)
        const second = await upload(`${named}.dxf`, sample)
        assert.equal(here(second.path), join(folder, `${named} (3).dxf`))
        assert.deepEqual(readFileSync(join(folder, `${named} (2).dxf`)), sample)

        const refused = await upload("notes.dxf", "not a drawing\n")
        assert.equal(refused.status, 200, refused.error)
        assert.equal(refused.drawingId, 3, "the drawing open stays open")
        assert.match(refused.output, /Not opened: .*notes\.dxf:1: expected a group code, got 'not a drawing'/)
        assert.equal(existsSync(join(folder, "notes.dxf")), false)
        assert.deepEqual(files().filter(name => name.startsWith(".")), [], "no temporary is left")

        for (const name of ["../x.dxf", "a/b.dxf", "a\\b.dxf", "..", "CON.dxf", "lpt1.backup.dxf",
                            "a\u0001.dxf", "notes.txt", "trailing.dxf ", "what?.dxf"]) {
            const answer = await upload(name, sample)
            assert.equal(answer.status, 400, `${JSON.stringify(name)}: ${answer.error}`)
        }
        assert.equal((await upload("other.dxf", sample).catch(() => null))?.status, 200)
        const stranger = await fetch(host.url + "api/upload?client=x&name=a.dxf",
                                     {method: "POST", body: sample})
        assert.equal(stranger.status, 409)
    })

    test("the Open dialog's listing shows folders and drawings, starting in the drawing's folder",
         async () => {
        mkdirSync(join(folder, "sub"))
        writeFileSync(join(folder, "readme.txt"), "not listed")
        const list = async query => (await fetch(host.url + "api/folder" + query)).json()
        const start = await list("")
        assert.equal(here(start.path), folder)
        assert.equal(start.entries[0].name, "sub")
        assert.equal(start.entries[0].kind, "folder")
        assert.ok(start.entries.slice(1).every(entry => entry.kind === "drawing" &&
                                               entry.name.endsWith(".dxf")))
        assert.equal(start.entries.find(entry => entry.name === "other.dxf").size,
                     readFileSync(env("TVR_SAMPLE")).length)
        const sub = await list("?path=" + encodeURIComponent(start.entries[0].path))
        assert.deepEqual([here(sub.path), here(sub.parent), sub.entries],
                         [join(folder, "sub"), folder, []])
        const missing = await fetch(host.url + "api/folder?path=" +
                                    encodeURIComponent(start.path + "/none"))
        assert.equal(missing.status, 404)
    })
})

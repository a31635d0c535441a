// tvrhost --serve started for the node tests: the Linux build's program, or the Windows build's
// tvrhost.exe under Wine when TVR_WINE names that build's wine_run.sh (Wine's sockets on
// 127.0.0.1 are the machine's, so Linux's browser and node reach the Windows server).
//
// Environment: TVRHOST (the program), TVR_SAMPLE (the drawing served unless another is given),
// TVR_WINE (optional).
import {spawn} from "node:child_process"
import {copyFileSync, readdirSync, readFileSync} from "node:fs"
import {basename, join, resolve as absolute} from "node:path"
import {env} from "./page_test_support.mjs"

export const underWine = Boolean(process.env.TVR_WINE)

// Starts tvrhost --serve in `folder` on a copy of `source` there; resolves with the process, its
// URL and its output so far. The drawing is named relative to the folder, which Wine reads too.
export function startHost(folder, extra = [], source = env("TVR_SAMPLE")) {
    const drawing = join(folder, basename(source))
    if (absolute(source) !== drawing) copyFileSync(source, drawing)
    const args = ["--serve", ...extra, basename(source)]
    const child = underWine
        ? spawn(process.env.TVR_WINE, [env("TVRHOST"), ...args], {cwd: folder, stdio: ["ignore", "pipe", "pipe"]})
        : spawn(env("TVRHOST"), args, {cwd: folder, stdio: ["ignore", "pipe", "pipe"]})
    let out = ""
    return new Promise((resolve, reject) => {
        child.stdout.on("data", data => {
            out += data
            const url = out.match(/http:\/\/127\.0\.0\.1:\d+\/t\/[0-9a-f]+\//)
            if (url) resolve({child, url: url[0], drawing, output: () => out})
        })
        child.stderr.on("data", data => { out += data })
        child.on("exit", code => reject(new Error(`tvrhost exited with ${code}: ${out}`)))
    })
}

export function stopHost(host) {
    return new Promise(resolve => {
        if (host.child.exitCode !== null) return resolve(host.child.exitCode)
        host.child.on("exit", code => resolve(code))
        host.child.kill("SIGTERM")
    })
}

// The process that serves: tvrhost itself, or under Wine the Linux process running tvrhost.exe
// (wine_run.sh execs wine, which may start it as a process of its own).
export function serverPid(host) {
    if (!underWine) return host.child.pid
    const parents = new Map()
    const commands = new Map()
    for (const name of readdirSync("/proc").filter(name => /^\d+$/.test(name))) {
        try {
            const stat = readFileSync(`/proc/${name}/stat`, "utf8")
            parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]))
            commands.set(Number(name), readFileSync(`/proc/${name}/cmdline`, "utf8"))
        } catch {
            // the process ended meanwhile
        }
    }
    const descends = pid => {
        for (let p = pid; p > 1; p = parents.get(p) ?? 0) if (p === host.child.pid) return true
        return false
    }
    const pid = [...commands].find(([pid, command]) => descends(pid) && /tvrhost\.exe/i.test(command))?.[0]
    if (!pid) throw new Error("no process runs tvrhost.exe")
    return pid
}

// The resident memory of a process, in kB.
export function residentKb(pid) {
    return Number(readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/)[1])
}

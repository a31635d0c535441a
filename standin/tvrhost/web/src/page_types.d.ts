// What the type check of the page's JavaScript (tsconfig.json) cannot read from JSDoc.

// dxf-viewer's modules below its index, and opentype.js, come without types:
// dxf_viewer_adapter.js, the one module that imports them, gives what it hands on types of its own.
declare module "dxf-viewer/src/*"
declare module "opentype.js"

// What boot.js (the page's first script) and opening.js (the worker's) start and leave for the
// page's and the worker's code. opening.js runs in the worker, whose global scope the page's
// types call Window too.
interface Window {
    tvrBoot: {
        worker: Worker
        state: Promise<import("./host_client.js").HostState>
        claimed: Promise<{client: string | null}>
        labels: Promise<{revision: number, records: ArrayBuffer} | null> | null
        opened: Promise<{revision: number, scene: any, dxf: any} | null> | null
        progress: {phases: {phase: string, ms: number}[], done(): void}
    }
    tvrOpening: {
        drawing: Promise<Response>
        lines: Promise<ArrayBuffer>
        fonts: Map<string, Promise<Response>>
    }
}

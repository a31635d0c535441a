// dxf-viewer's web worker: fetches, parses and prepares the drawing and its fonts away from the
// page's thread, so the page keeps answering the mouse and the command line while it loads.
import {DxfViewer} from "dxf-viewer"

DxfViewer.SetupWorker()

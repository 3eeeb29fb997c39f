// Where the building-model viewer finds its runtime files: copied into the app's own files by
// model-viewer-assets.ts (beside the UI's vite config), never fetched from a CDN.
export const WEB_IFC_FOLDER = '/ifc/';
export const FRAGMENTS_WORKER = '/ifc/fragments-worker.mjs';

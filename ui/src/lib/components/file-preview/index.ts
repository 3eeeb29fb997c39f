export { default as FilePreview } from './FilePreview.svelte';
export { default as TransferProgressBar } from './TransferProgressBar.svelte';

// Pages import the table from here: it keeps its address state through the router.
// DataTable.svelte itself needs no router, for pages outside it (and its test page).
export { default as DataTable } from './RoutedDataTable.svelte';
export { historyAddress, memoryAddress, type AddressStore } from './address';
export { kitAddress } from './kit-address';
export { BULK_ACTION_SETS, bulkActionSet, type BulkActionSetKey } from './bulk-actions';
export { formatSize } from './display';
export type * from './types';

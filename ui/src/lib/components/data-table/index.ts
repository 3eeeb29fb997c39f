export { default as DataTable } from './DataTable.svelte';
export { historyAddress, type AddressStore } from './address';
export { BULK_ACTION_SETS, bulkActionSet, type BulkActionSetKey } from './bulk-actions';
export { formatSize } from './display';
export type * from './types';

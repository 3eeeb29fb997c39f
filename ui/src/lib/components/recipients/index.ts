export { default as RecipientPicker } from './RecipientPicker.svelte';
export { default as RecipientField } from './RecipientField.svelte';
export * from './recipients';

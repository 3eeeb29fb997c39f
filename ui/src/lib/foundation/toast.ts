// The one way screens report outcomes. The <Toaster /> is mounted once by the root layout.
export { toast } from 'svelte-sonner';

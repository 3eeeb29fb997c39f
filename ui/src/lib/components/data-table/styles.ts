// Class lists shared by the table's controls, so every button and menu looks alike.
export const buttonClass =
	'inline-flex h-8 items-center justify-center gap-1.5 rounded-md border border-neutral-200 bg-white px-3 text-sm font-medium whitespace-nowrap hover:bg-neutral-100 focus-visible:ring-2 focus-visible:ring-neutral-400 focus-visible:outline-none disabled:pointer-events-none disabled:opacity-50 dark:border-neutral-800 dark:bg-neutral-950 dark:hover:bg-neutral-800';

export const iconButtonClass = `${buttonClass} w-8 px-0`;

export const menuClass =
	'z-50 max-h-80 min-w-40 overflow-y-auto rounded-md border border-neutral-200 bg-white p-1 text-sm shadow-md dark:border-neutral-800 dark:bg-neutral-950';

export const menuItemClass =
	'flex cursor-default items-center gap-2 rounded-sm px-2 py-1.5 outline-none select-none data-highlighted:bg-neutral-100 dark:data-highlighted:bg-neutral-800';

export const inputClass =
	'h-8 rounded-md border border-neutral-200 bg-white px-2 text-sm focus-visible:ring-2 focus-visible:ring-neutral-400 focus-visible:outline-none dark:border-neutral-800 dark:bg-neutral-950';

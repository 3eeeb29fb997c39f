// Class lists shared by the table's controls, so every button and menu looks alike.
// Sizes and padding are added once per kind of button: two classes setting the same property
// are settled by the order of the generated style sheet, not by their order in the list.
const buttonLook =
	'inline-flex items-center justify-center gap-1.5 rounded-md border border-neutral-200 bg-white text-sm font-medium whitespace-nowrap hover:bg-neutral-100 focus-visible:ring-2 focus-visible:ring-neutral-400 focus-visible:outline-none disabled:pointer-events-none disabled:opacity-50 dark:border-neutral-800 dark:bg-neutral-950 dark:hover:bg-neutral-800';

export const buttonClass = `${buttonLook} h-8 px-3`;

export const iconButtonClass = `${buttonLook} size-8`;

/** An icon button inside a popup's header. */
export const smallIconButtonClass = `${buttonLook} size-7`;

export const menuClass =
	'z-50 max-h-80 min-w-40 overflow-y-auto rounded-md border border-neutral-200 bg-white p-1 text-sm shadow-md dark:border-neutral-800 dark:bg-neutral-950';

export const menuItemClass =
	'flex cursor-default items-center gap-2 rounded-sm px-2 py-1.5 outline-none select-none data-highlighted:bg-neutral-100 dark:data-highlighted:bg-neutral-800';

const inputLook =
	'rounded-md border border-neutral-200 bg-white px-2 focus-visible:ring-2 focus-visible:ring-neutral-400 focus-visible:outline-none dark:border-neutral-800 dark:bg-neutral-950';

export const inputClass = `${inputLook} h-8 text-sm`;

/** The header's per-column filter boxes. */
export const smallInputClass = `${inputLook} h-7 text-xs`;

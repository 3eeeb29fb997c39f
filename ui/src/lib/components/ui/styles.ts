// Class lists shared by the basic controls, so every screen looks the same.
export const buttonVariants = {
	primary: 'bg-neutral-900 text-white hover:bg-neutral-800 dark:bg-neutral-50 dark:text-neutral-900 dark:hover:bg-neutral-200',
	outline: 'border border-neutral-200 bg-white hover:bg-neutral-100 dark:border-neutral-800 dark:bg-neutral-950 dark:hover:bg-neutral-800',
	ghost: 'hover:bg-neutral-100 dark:hover:bg-neutral-800',
	destructive: 'bg-red-600 text-white hover:bg-red-700'
} as const;

export type ButtonVariant = keyof typeof buttonVariants;

export const buttonBase =
	'inline-flex items-center justify-center gap-2 rounded-md text-sm font-medium whitespace-nowrap transition-colors focus-visible:ring-2 focus-visible:ring-neutral-400 focus-visible:outline-none disabled:pointer-events-none disabled:opacity-50';

export const buttonSizes = { md: 'h-9 px-4', sm: 'h-8 px-3 text-xs', icon: 'h-8 w-8' } as const;

/** Toolbar and menu-trigger buttons of lists: outlined, as high as a toolbar text box. */
export const toolbarButtonClass = `${buttonBase} ${buttonVariants.outline} h-8 px-3`;

export const toolbarIconButtonClass = `${buttonBase} ${buttonVariants.outline} size-8`;

/** An icon button inside a popup's header. */
export const smallIconButtonClass = `${buttonBase} ${buttonVariants.outline} size-7`;

// Sizes and padding are added once per kind of control: two classes setting the same property
// are settled by the order of the generated style sheet, not by their order in the list.
const inputLook =
	'rounded-md border border-neutral-200 bg-white placeholder:text-neutral-400 focus-visible:ring-2 focus-visible:ring-neutral-400 focus-visible:outline-none disabled:opacity-50 read-only:bg-neutral-50 aria-invalid:border-red-500 dark:border-neutral-800 dark:bg-neutral-950 dark:read-only:bg-neutral-900';

/** A form's text box, of its own width; `inputClass` fills its container. */
export const inputBoxClass = `${inputLook} h-9 px-3 text-sm`;

/** A text box in a toolbar, as high as the toolbar's buttons. */
export const toolbarInputClass = `${inputLook} h-8 px-2 text-sm`;

/** The data table's per-column filter boxes. */
export const smallInputClass = `${inputLook} h-7 px-2 text-xs`;

export const inputClass = `${inputBoxClass} w-full`;

/** A popup's surface with no padding, for content that runs to its edges. */
export const menuSurfaceClass =
	'z-50 min-w-48 rounded-md border border-neutral-200 bg-white text-sm text-neutral-900 shadow-md dark:border-neutral-800 dark:bg-neutral-950 dark:text-neutral-50';

export const menuContentClass = `${menuSurfaceClass} p-1`;

/** A menu whose list may run long. */
export const scrollingMenuClass = `${menuContentClass} max-h-80 overflow-y-auto`;

export const menuItemClass =
	'flex cursor-default items-center gap-2 rounded-sm px-2 py-1.5 outline-none select-none data-disabled:pointer-events-none data-disabled:opacity-50 data-highlighted:bg-neutral-100 dark:data-highlighted:bg-neutral-800';

/**
 * The face of a form field that opens a popup (option select, date picker). One background at a
 * time: a tinted (edited) field must not depend on the order of two background classes.
 */
export function fieldTriggerClass(compact: boolean, tinted: boolean): string {
	const background = tinted ? 'bg-yellow-50 dark:bg-yellow-950' : compact ? 'bg-transparent' : 'bg-white dark:bg-neutral-950';
	const size = compact ? 'h-8 min-w-32' : 'h-9 min-w-0';
	return `flex w-full items-center gap-2 rounded-md border border-neutral-200 px-2 text-left text-sm focus-visible:ring-2 focus-visible:ring-neutral-400 focus-visible:outline-none disabled:opacity-50 dark:border-neutral-800 ${size} ${background}`;
}

// The badge styles an option list can give its entries (statuses of every tool).

export type BadgeStyle = 'default' | 'secondary' | 'destructive' | 'warning' | 'success' | 'outline';

export const BADGE_STYLES: readonly BadgeStyle[] = ['default', 'secondary', 'destructive', 'warning', 'success', 'outline'];

export const badgeClasses: Record<BadgeStyle, string> = {
	default: 'bg-neutral-900 text-white dark:bg-neutral-50 dark:text-neutral-900',
	secondary: 'bg-neutral-100 text-neutral-900 dark:bg-neutral-800 dark:text-neutral-50',
	destructive: 'bg-red-600 text-white',
	warning: 'bg-yellow-500 text-white',
	success: 'bg-green-600 text-white',
	outline: 'border border-neutral-300 bg-white text-neutral-900 dark:border-neutral-700 dark:bg-neutral-950 dark:text-neutral-50'
};

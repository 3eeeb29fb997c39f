// The icons a permission template may carry, in the order the template sheet offers them.
import * as markup from '$lib/components/ui/icon-markup';

export const TEMPLATE_ICONS = {
	Shield: markup.shield,
	Users: markup.users,
	Crown: markup.crown,
	Star: markup.star,
	Lock: markup.lock,
	UserCheck: markup.userCheck,
	UserCog: markup.userCog,
	UserPlus: markup.userPlus,
	Settings: markup.settings,
	Key: markup.key,
	FileCheck: markup.fileCheck,
	Briefcase: markup.briefcase,
	Hammer: markup.hammer,
	HardHat: markup.hardHat,
	ClipboardCheck: markup.clipboardCheck,
	Eye: markup.eye,
	Pencil: markup.pencil
} as const;

export type TemplateIconName = keyof typeof TEMPLATE_ICONS;

export const TEMPLATE_ICON_NAMES = Object.keys(TEMPLATE_ICONS) as TemplateIconName[];

export const DEFAULT_TEMPLATE_ICON: TemplateIconName = 'Users';

/** An icon name the app does not know is drawn as the default. */
export function templateIconMarkup(name: string | null | undefined): string {
	return name && Object.hasOwn(TEMPLATE_ICONS, name) ? TEMPLATE_ICONS[name as TemplateIconName] : TEMPLATE_ICONS[DEFAULT_TEMPLATE_ICON];
}

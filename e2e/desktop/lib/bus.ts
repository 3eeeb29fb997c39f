// Calls on the test's session bus through gdbus: the tray's StatusNotifierItem and menu.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import type { Desktop } from './desktop';
import { appId } from './profile';

const run = promisify(execFile);

export async function gdbusCall(desktop: Desktop, dest: string, path: string, method: string, ...args: string[]): Promise<string> {
	const { stdout } = await run('gdbus', ['call', '--session', '--dest', dest, '--object-path', path, '--method', method, ...args], {
		env: { ...process.env, ...desktop.env },
		timeout: 10_000
	});
	return stdout;
}

/** True when `name` has an owner on the test's bus. */
export async function busNameOwned(desktop: Desktop, name = appId): Promise<boolean> {
	const out = await gdbusCall(desktop, 'org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', name);
	return out.includes('true');
}

const trayItemPath = `/org/ayatana/NotificationItem/${appId.replace(/[^A-Za-z0-9]/g, '_')}`;

/** True once the shell's tray item answers on the bus: the tray has been built. */
export async function trayItemExported(desktop: Desktop): Promise<boolean> {
	return gdbusCall(desktop, appId, trayItemPath, 'org.freedesktop.DBus.Introspectable.Introspect').then(
		(xml) => xml.includes('org.kde.StatusNotifierItem'),
		() => false
	);
}

/**
 * What a tray host does on a primary click (StatusNotifierItem.Activate) and on the other
 * clicks. Resolves with null when the item answered, else with the error it answered with.
 */
export async function trayActivate(
	desktop: Desktop,
	method: 'Activate' | 'SecondaryActivate' | 'ContextMenu' = 'Activate'
): Promise<string | null> {
	try {
		await gdbusCall(desktop, appId, trayItemPath, `org.kde.StatusNotifierItem.${method}`, '0', '0');
		return null;
	} catch (error) {
		return String((error as { stderr?: string }).stderr || error);
	}
}

/** Clicks the tray menu item with this label, as a tray host does through dbusmenu. */
export async function trayMenuClick(desktop: Desktop, label: string): Promise<void> {
	const menu = `${trayItemPath}/Menu`;
	const layout = await gdbusCall(desktop, appId, menu, 'com.canonical.dbusmenu.GetLayout', '0', 'int32 -1', '@as []');
	const escaped = label.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
	const match = new RegExp(`\\((\\d+), \\{[^}]*'label': <'${escaped}'>`).exec(layout);
	if (!match) throw new Error(`no tray menu item "${label}" in ${layout}`);
	await gdbusCall(desktop, appId, menu, 'com.canonical.dbusmenu.Event', match[1], 'clicked', '<int32 0>', '0');
}

// Every guarded control of the document screens, for every demo account: offered exactly when
// the account's project rights allow it. The backend decides in the end; this checks that the
// screens do not offer what it would refuse, nor hide what it would allow.
import { GUARDED_ACTIONS, type GuardedAction } from '../../ui/src/lib/foundation/rights';
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { documentSettings, registeredDocument } from './support/documents-api';
import { signInAt } from './support/session';

type Page = import('@playwright/test').Page;

interface Screen {
	page: Page;
	base: string;
	number: string;
	documentId: string;
	/** Whether the account may see the register's rows (the fixture is then listed). */
	sees: boolean;
}

// How each guarded control is looked for, on the screen where it lives.
const PROBES: Record<DocumentAction, (screen: Screen) => Promise<boolean>> = {
	'upload-documents': async ({ page, base }) => {
		await page.goto(`${base}/register`);
		const upload = page.getByRole('button', { name: 'Upload Document', exact: true });
		await expect(upload).toBeVisible();
		return upload.isEnabled();
	},
	'supersede-documents': async ({ page, base, number, sees }) => {
		await page.goto(`${base}/register`);
		if (!sees) {
			await expect(page.getByText('Failed to load documents')).toBeVisible();
			return false;
		}
		const row = page.getByRole('row').filter({ has: page.getByRole('button', { name: number, exact: true }) });
		await row.getByRole('checkbox').check();
		const bar = page.getByRole('toolbar', { name: 'Selected rows' });
		await expect(bar.getByRole('button', { name: 'Bulk Edit' })).toBeVisible();
		return bar.getByRole('button', { name: 'Bulk Supersede' }).isVisible();
	},
	'upload-new-revision': async ({ page, base, number, documentId, sees }) => {
		await page.goto(`${base}/${documentId}`);
		if (!sees) {
			await page.waitForLoadState('networkidle');
			await expect(page.getByText(number)).toHaveCount(0);
			return page.getByRole('button', { name: 'Upload New Revision' }).isVisible();
		}
		await expect(page.getByRole('heading', { name: new RegExp(number) })).toBeVisible();
		return page.getByRole('button', { name: 'Upload New Revision' }).isVisible();
	}
};

type DocumentAction = Extract<GuardedAction, 'upload-documents' | 'supersede-documents' | 'upload-new-revision'>;

// The demo accounts' rights in Riverside Tower (`seed --demo`): the administrator owns the
// project, the guest's organisation contributes documents, the budget manager and the account
// without access hold no document rights. A document not yet sent in mail is seen only inside
// its author's organisation, so the guest walks its own document.
const WALK: { email: string; author?: string; sees: boolean; offered: Record<DocumentAction, boolean> }[] = [
	{ email: 'admin@ostrel.test', sees: true, offered: { 'upload-documents': true, 'supersede-documents': true, 'upload-new-revision': true } },
	{ email: 'guest@ostrel.test', author: 'guest@ostrel.test', sees: true, offered: { 'upload-documents': true, 'supersede-documents': true, 'upload-new-revision': true } },
	{ email: 'contracts@ostrel.test', sees: false, offered: { 'upload-documents': false, 'supersede-documents': false, 'upload-new-revision': false } },
	{ email: 'norights@ostrel.test', sees: false, offered: { 'upload-documents': false, 'supersede-documents': false, 'upload-new-revision': false } }
];

test('the walk covers every guarded control of the document screens', () => {
	const documentActions = Object.entries(GUARDED_ACTIONS)
		.filter(([, right]) => right.category === 'documents')
		.map(([action]) => action)
		.sort();
	expect(Object.keys(PROBES).sort()).toEqual(documentActions);
});

for (const account of WALK) {
	test(`${account.email} is offered the document controls its rights allow`, async ({ page, baseUrl }) => {
		// The administrator sets the lists up; the fixture document comes from its author.
		await signInAt(page, baseUrl, 'admin@ostrel.test');
		const project = await projectByName(page, baseUrl, 'Riverside Tower');
		await documentSettings(page, baseUrl, project);
		if (account.author) {
			await page.context().clearCookies();
			await signInAt(page, baseUrl, account.author);
		}
		const number = `RIGHTS-${Date.now()}-${account.email.split('@')[0]}`;
		const documentId = await registeredDocument(page, baseUrl, project, number);
		await page.context().clearCookies();

		await signInAt(page, baseUrl, account.email);
		const screen: Screen = { page, base: `${baseUrl}/${project.organisationId}/${project.projectId}/documents`, number, documentId, sees: account.sees };
		const found: Record<string, boolean> = {};
		for (const [action, probe] of Object.entries(PROBES)) found[action] = await probe(screen);
		expect(found).toEqual(account.offered);
	});
}

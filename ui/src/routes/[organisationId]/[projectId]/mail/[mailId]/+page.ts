import { loadMailPage } from '$lib/components/mail/load';
import type { MailPageData } from '$lib/components/mail/types';
import type { PageLoad } from './$types';

const EMPTY_MAIL_PAGE: MailPageData = {
	mailItem: null,
	mailType: null,
	status: null,
	response: null,
	fromUser: null,
	recipients: [],
	attachments: [],
	customFields: [],
	mailStatuses: [],
	mailResponses: [],
	project: null,
	mailThread: null,
	parentMailItems: []
};

export const load: PageLoad = ({ params }) => ({
	mail: loadMailPage<MailPageData & Record<string, unknown>>(params.organisationId, params.projectId, encodeURIComponent(params.mailId), { ...EMPTY_MAIL_PAGE })
});

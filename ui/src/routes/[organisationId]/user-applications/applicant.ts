import type { MembershipApplication } from './+page';

/** Full name when both parts are present, else the e-mail address, else "Unknown User". */
export function applicantName(application: Pick<MembershipApplication, 'userFirstName' | 'userLastName' | 'userEmail'>): string {
	const first = application.userFirstName?.trim();
	const last = application.userLastName?.trim();
	if (first && last) return `${first} ${last}`;
	return application.userEmail?.trim() || 'Unknown User';
}

/** The approval request: template and response only when given. */
export function reviewBody(applicationId: string, templateId: string, response: string): Record<string, string> {
	const body: Record<string, string> = { applicationId };
	if (templateId) body.permissionTemplateId = templateId;
	if (response.trim()) body.adminResponse = response.trim();
	return body;
}

/** Who started the application: the person, or a project administrator who placed them. */
export function applicationSource(
	application: Pick<MembershipApplication, 'initiatedByUserId' | 'initiatorFirstName' | 'initiatorLastName' | 'projectName'>
): string {
	if (!application.initiatedByUserId) return 'User Request';
	const initiator = [application.initiatorFirstName, application.initiatorLastName].filter(Boolean).join(' ');
	return ['Added by Project Admin', initiator, application.projectName ? `for project ${application.projectName}` : ''].filter(Boolean).join(' ');
}

import { loadDocumentsPage } from '../shared/page-load';
import { transmittalsQuery, type TransmittalsData } from './transmittals';
import type { PageLoad } from './$types';

const EMPTY: TransmittalsData = {
	availableOrganisations: [],
	selectedOrganisationId: null,
	organisationName: '',
	mailTypes: [],
	selectedMailTypes: [],
	mailNumbers: [],
	mailNumbersInfo: [],
	transmittals: []
};

export const load: PageLoad = ({ params, url }) => {
	const organisation = url.searchParams.get('organisation');
	const mailTypes = (url.searchParams.get('mailTypes') ?? '').split(',').filter(Boolean);
	return {
		transmittals: loadDocumentsPage<TransmittalsData & Record<string, unknown>>(params.organisationId, params.projectId, `transmittals${transmittalsQuery(organisation, mailTypes)}`, { ...EMPTY })
	};
};

// A part of the register's page data read after the first page shows: on a large register
// it is most of the bytes, and the first page does without it.
export class LaterRead<T> {
	#value = $state.raw<{ source: object; project: string; data: T } | null>(null);
	loading = $state(false);

	constructor(private readonly read: (organisationId: string, projectId: string) => Promise<T | null>) {}

	/**
	 * Reads the part for `source` (the page data on screen) unless it is already read; for an
	 * effect, whose cleanup drops a read that is no longer wanted.
	 */
	start(source: object, organisationId: string, projectId: string, onFailure: () => void): () => void {
		if (this.#value?.source === source) return () => {};
		const project = `${organisationId}/${projectId}`;
		let wanted = true;
		this.loading = true;
		this.read(organisationId, projectId).then((data) => {
			if (!wanted) return;
			this.loading = false;
			if (data === null) onFailure();
			else this.#value = { source, project, data };
		});
		return () => {
			wanted = false;
			this.loading = false;
		};
	}

	/** The part read for `source`; while a new read is on its way, the last one of the same project. */
	for(source: object, organisationId: string, projectId: string): T | undefined {
		const value = this.#value;
		if (!value) return undefined;
		if (value.source === source) return value.data;
		return this.loading && value.project === `${organisationId}/${projectId}` ? value.data : undefined;
	}
}

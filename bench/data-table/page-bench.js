// Runs inside the test page (Chromium or WebKitGTK) and times real interactions against
// the plain-array work they stand on. Installs `window.tableBench`.
(() => {
	const median = (values) => {
		const sorted = [...values].sort((a, b) => a - b);
		return sorted[Math.floor(sorted.length / 2)];
	};
	const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
	let sink = 0;

	const search = () => document.querySelector('input[aria-label="Search"]');
	const headerButton = (label) =>
		[...document.querySelectorAll('thead button')].find((b) => b.textContent.trim() === label);
	const valueBox = (value) =>
		[...document.querySelectorAll('ul[aria-label="Values"] label')]
			.find((label) => label.textContent.includes(value))
			.querySelector('input');

	function typeSearch(text) {
		const input = search();
		input.value = text;
		input.dispatchEvent(new Event('input', { bubbles: true }));
	}

	/** Times `act` up to the laid-out page, then up to the next painted frame. */
	async function time(act) {
		const start = performance.now();
		const work = window.harness.measure(act);
		await nextFrame();
		return { work, frame: performance.now() - start };
	}

	function baseline(run) {
		const start = performance.now();
		sink += run().length;
		return performance.now() - start;
	}

	async function openStatusValues() {
		document.querySelector('[data-data-table] button[aria-haspopup="dialog"]').click();
		await nextFrame();
		const status = [...document.querySelectorAll('ul[aria-label="Filterable columns"] button')].find(
			(b) => b.textContent.trim() === 'Status'
		);
		status.click();
		await nextFrame();
	}

	const rows = () => window.harness.rows;
	const byName = (a, b) => (a.documentName < b.documentName ? -1 : a.documentName > b.documentName ? 1 : 0);

	const interactions = {
		async search(reps) {
			// Typing a number digit by digit: every keystroke changes the matching rows.
			const texts = ['1', '12', '123', '1234', '123', '12'];
			const out = { work: [], frame: [], base: [] };
			for (let i = 0; i < reps; i++) {
				const text = texts[i % texts.length];
				const t = await time(() => typeSearch(text));
				out.work.push(t.work);
				out.frame.push(t.frame);
				out.base.push(baseline(() => rows().filter((r) => r.documentName.toLowerCase().includes(text))));
			}
			typeSearch('');
			await nextFrame();
			return out;
		},
		async sort(reps) {
			const out = { work: [], frame: [], base: [] };
			for (let i = 0; i < reps; i++) {
				const desc = i % 2 === 1;
				const t = await time(() => headerButton('Document Name').click());
				out.work.push(t.work);
				out.frame.push(t.frame);
				out.base.push(baseline(() => rows().slice().sort(desc ? (a, b) => byName(b, a) : byName)));
				// Third click of the cycle removes the sort; it is not a sort, so it is not timed.
				if (desc) {
					headerButton('Document Name').click();
					await nextFrame();
				}
			}
			return out;
		},
		async valueFilter(reps) {
			await openStatusValues();
			const out = { work: [], frame: [], base: [] };
			for (let i = 0; i < reps; i++) {
				const t = await time(() => valueBox('Approved').click());
				out.work.push(t.work);
				out.frame.push(t.frame);
				out.base.push(baseline(() => rows().filter((r) => r.status === 'Approved')));
			}
			if (reps % 2 === 1) valueBox('Approved').click();
			document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
			await nextFrame();
			return out;
		}
	};

	window.tableBench = {
		async run(name, reps) {
			const out = await interactions[name](reps);
			return {
				work: median(out.work),
				frame: median(out.frame),
				base: median(out.base),
				sink
			};
		},
		/** Twenty interactions of every kind, for the retained-heap figure. */
		async churn() {
			await interactions.search(8);
			await interactions.sort(6);
			await interactions.valueFilter(6);
		}
	};
})();

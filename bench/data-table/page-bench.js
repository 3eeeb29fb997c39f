// Runs inside the test page (Chromium or WebKitGTK) and times real interactions against
// the plain-array work that gives the same rows in the same order. Installs `window.tableBench`.
(() => {
	const median = (values) => {
		const sorted = [...values].sort((a, b) => a - b);
		return sorted[Math.floor(sorted.length / 2)];
	};
	const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
	const idle = () =>
		new Promise((resolve) =>
			typeof requestIdleCallback === 'function' ? requestIdleCallback(resolve) : setTimeout(resolve, 20)
		);
	let sink = 0;

	// What a table leaves for idle time after it shows (its full order, the search text and
	// the column orders) is done before interactions are timed, as when a user starts.
	async function settle() {
		for (let i = 0; i < 30; i++) await idle();
	}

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

	/**
	 * Times `act` up to the laid-out page ("work"), up to the next painted frame ("frame"),
	 * and up to the painted page without the wait for the frame clock ("painted": the work
	 * plus the rendering step that follows the frame's callbacks). An interaction begins
	 * just after a frame here, so "frame" holds nearly a whole frame of waiting even when
	 * nothing changes; a keystroke at a random moment waits half a frame on average.
	 */
	async function time(act) {
		const start = performance.now();
		const work = window.harness.measure(act);
		const rendering = await new Promise((resolve) =>
			requestAnimationFrame(() => {
				const frameStart = performance.now();
				setTimeout(() => resolve(performance.now() - frameStart), 0);
			})
		);
		const { act: acted, flush, layout } = window.harness.split;
		return { work, frame: performance.now() - start, painted: work + rendering, script: acted + flush, layout };
	}

	function baseline(run) {
		const start = performance.now();
		const result = run();
		const elapsed = performance.now() - start;
		sink += result.length;
		return elapsed;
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

	async function closeMenu() {
		document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
		await nextFrame();
	}

	const rows = () => window.harness.rows;

	// The page shows rows grouped by discipline, groups in ascending order, sorted inside
	// each group: the plain work sorts by the same two keys to give the same sequence.
	const keyOf = (column) => (column === 'author' ? (r) => r.author.name : (r) => r[column]);
	function compareValues(a, b) {
		if (a === b) return 0;
		if (a === null || a === undefined) return -1;
		if (b === null || b === undefined) return 1;
		if (typeof a === 'number' && typeof b === 'number') return a - b;
		return a < b ? -1 : a > b ? 1 : 0;
	}
	function inDisplayOrder(column, desc = false) {
		const key = keyOf(column);
		const sign = desc ? -1 : 1;
		return (a, b) =>
			compareValues(a.discipline, b.discipline) || sign * compareValues(key(a), key(b));
	}
	const byNumber = inDisplayOrder('documentNumber');

	/** The document numbers the table's page shows, in order. */
	function shownNumbers() {
		const headers = [...document.querySelectorAll('thead tr:first-child th')];
		const at = headers.findIndex((th) => th.textContent.trim() === 'Document Number');
		return [...document.querySelectorAll('tbody tr:not([data-group-row])')]
			.map((tr) => tr.children[at]?.textContent.trim())
			.filter(Boolean);
	}

	// Ties in the plain sort may fall either way, so only keys that differ are compared.
	function check(name, plain, column = 'documentNumber') {
		const shown = shownNumbers();
		const expected = plain.slice(0, shown.length).map((r) => r.documentNumber);
		if (column !== 'documentNumber') {
			const key = keyOf(column);
			const byNumber = new Map(rows().map((r) => [r.documentNumber, r]));
			const seen = shown.map((n) => `${byNumber.get(n).discipline}|${key(byNumber.get(n))}`);
			const want = plain.slice(0, shown.length).map((r) => `${r.discipline}|${key(r)}`);
			if (seen.join() === want.join()) return;
		} else if (shown.join() === expected.join()) return;
		throw new Error(`${name}: the table shows [${shown.slice(0, 5)}…], plain work gives [${expected.slice(0, 5)}…]`);
	}

	/**
	 * Keeps a timed step and the plain work for it. The plain work runs after all the table's
	 * steps, so the garbage one side leaves is not collected in the other side's time. The
	 * last step is checked against the plain result while the table still shows it.
	 */
	function record(out, t, plain, verify) {
		out.work.push(t.work);
		out.frame.push(t.frame);
		out.painted.push(t.painted);
		out.script.push(t.script);
		out.layout.push(t.layout);
		out.plain.push(plain);
		if (verify) verify(plain());
	}

	const SORTED_ONCE = ['revision', 'status', 'type', 'author', 'organisation', 'dateModified', 'dateCreated', 'size'];
	const LABELS = {
		revision: 'Revision',
		status: 'Status',
		type: 'Type',
		author: 'Created By',
		organisation: 'Organisation',
		dateModified: 'Date Modified',
		dateCreated: 'Date Created',
		size: 'Size'
	};
	let firstSorts = 0;

	async function toggleValue(out, on, reps) {
		await openStatusValues();
		for (let i = 0; i < reps; i++) {
			if (valueBox('Approved').checked === on) {
				valueBox('Approved').click();
				await nextFrame();
			}
			const t = await time(() => valueBox('Approved').click());
			const test = on ? (r) => r.status === 'Approved' : () => true;
			record(
				out,
				t,
				() => rows().filter(test).sort(byNumber),
				i === reps - 1 && ((plain) => check(on ? 'value filter on' : 'value filter off', plain))
			);
		}
		if (valueBox('Approved').checked) valueBox('Approved').click();
		await closeMenu();
	}

	async function recolour(element, reps, out) {
		for (let i = 0; i < reps; i++) {
			const t = await time(() => {
				element.style.color = element.style.color ? '' : 'rgb(1, 2, 3)';
			});
			record(out, t, null);
		}
		element.style.color = '';
		await nextFrame();
	}

	const interactions = {
		/**
		 * The rows handed to a table mounted afresh, up to its painted first page. Between
		 * runs the table is taken away and two frames pass, so none of the work left for
		 * idle time after the last render is still pending.
		 */
		async firstRender(reps, out) {
			for (let i = 0; i < reps; i++) {
				window.harness.mountTable(false);
				await nextFrame();
				await nextFrame();
				const t = await time(() => window.harness.mountTable(true));
				record(
					out,
					t,
					() => rows().slice().sort(byNumber),
					i === reps - 1 && ((plain) => check('first render', plain))
				);
			}
			await settle();
		},
		async search(reps, out) {
			// Typing a number digit by digit: every keystroke changes the matching rows.
			const texts = ['1', '12', '123', '1234', '123', '12'];
			for (let i = 0; i < reps; i++) {
				const text = texts[i % texts.length];
				const t = await time(() => typeSearch(text));
				record(
					out,
					t,
					() =>
						rows()
							.filter((r) => r.documentName.toLowerCase().includes(text))
							.sort(byNumber),
					i === reps - 1 && ((plain) => check('search', plain))
				);
			}
			typeSearch('');
			await nextFrame();
		},
		async sort(reps, out) {
			for (let i = 0; i < reps; i++) {
				const desc = i % 2 === 1;
				const t = await time(() => headerButton('Document Name').click());
				record(
					out,
					t,
					() => rows().slice().sort(inDisplayOrder('documentName', desc)),
					i >= reps - 2 && ((plain) => check('sort', plain, 'documentName'))
				);
				// Third click of the cycle removes the sort; it is not a sort, so it is not timed.
				if (desc) {
					headerButton('Document Name').click();
					await nextFrame();
				}
			}
			// Back to the page's own order for the interactions that follow.
			if (!headerButton('Document Number').closest('th').matches('[aria-sort="ascending"]')) {
				headerButton('Document Number').click();
				await nextFrame();
			}
		},
		/** A column's first sort works out its order; later toggles of it reuse that. */
		async firstSort(reps, out) {
			for (let i = 0; i < reps && firstSorts < SORTED_ONCE.length; i++) {
				const column = SORTED_ONCE[firstSorts++];
				const t = await time(() => headerButton(LABELS[column]).click());
				record(
					out,
					t,
					() => rows().slice().sort(inDisplayOrder(column)),
					i === 0 && ((plain) => check(`first sort by ${column}`, plain, column))
				);
			}
		},
		/** Nothing changes: how long the engine itself takes to the next painted frame. */
		async nothing(reps, out) {
			for (let i = 0; i < reps; i++) {
				const t = await time(() => {});
				record(out, t, null);
			}
		},
		/**
		 * The same rows painted again in another text colour: no script of ours and no
		 * layout, only the engine's style and paint of the page's area. What an engine
		 * takes for this is the floor for any interaction that shows a new page.
		 */
		async repaint(reps, out) {
			await recolour(document.querySelector('tbody'), reps, out);
		},
		/**
		 * Another page's text written straight into the page's cells (each record row takes
		 * the text of a row further down), with no script of ours and no row or cell added:
		 * the least any table takes in that engine to show a new page of the same shape.
		 */
		async rewrite(reps, out) {
			const rowsOfText = [...document.querySelectorAll('tbody tr:not([data-group-row])')].map((tr) =>
				[...tr.querySelectorAll('td:not([data-select-cell])')].map(
					(td) => [...td.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.data.trim()) ?? null
				)
			);
			const original = rowsOfText.map((cells) => cells.map((n) => n?.data));
			const show = (shift) =>
				rowsOfText.forEach((cells, r) =>
					cells.forEach((n, c) => {
						if (n) n.data = original[(r + shift) % original.length][c] ?? n.data;
					})
				);
			for (let i = 0; i < reps; i++) {
				const t = await time(() => show(1 + (i % (original.length - 1))));
				record(out, t, null);
			}
			show(0);
			await nextFrame();
		},
		/** One row of the page repainted the same way: how the paint floor grows with the area. */
		async repaintRow(reps, out) {
			await recolour(document.querySelector('tbody tr:nth-child(3)'), reps, out);
		},
		async filterOn(reps, out) {
			await toggleValue(out, true, reps);
		},
		async filterOff(reps, out) {
			await toggleValue(out, false, reps);
		}
	};

	window.tableBench = {
		settle,
		async run(name, reps) {
			const out = { work: [], frame: [], painted: [], script: [], layout: [], plain: [] };
			await interactions[name](reps, out);
			const base = out.plain.map((plain) => (plain ? baseline(plain) : 0));
			// The same steps on the table's row model alone, without the page (older test pages lack it).
			const modelSteps = window.harness.rowModel?.()[name];
			return {
				model: modelSteps ? median(modelSteps(reps)) : undefined,
				work: median(out.work),
				frame: median(out.frame),
				painted: median(out.painted),
				script: median(out.script),
				layout: median(out.layout),
				base: median(base),
				reps: out.work.length,
				sink
			};
		},
		/** Twenty interactions of every kind, for the retained-heap figure. */
		async churn() {
			const out = { work: [], frame: [], painted: [], script: [], layout: [], plain: [] };
			await interactions.search(8, out);
			await interactions.sort(6, out);
			await interactions.filterOn(3, out);
			await interactions.filterOff(3, out);
		}
	};
})();
